#pragma once

#include "CLabelUI.h"

namespace duikit {

// A bar filled in proportion to its value between min and max; the fore
// image (or colour) is revealed from the left (or the bottom).
class CProgressUI : public CLabelUI {
public:
    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;

    int GetMinValue() const { return m_min; }
    void SetMinValue(int value);
    int GetMaxValue() const { return m_max; }
    void SetMaxValue(int value);
    int GetValue() const { return m_value; }
    // Kept within min and max.
    virtual void SetValue(int value);
    bool IsHorizontal() const { return m_horizontal; }
    void SetForeImage(std::wstring_view image);

    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void PaintStatusImage(HDC hDC) override;

protected:
    // The filled part of the bar.
    RECT FilledRect() const;

    int m_min = 0;
    int m_max = 100;
    int m_value = 0;
    bool m_horizontal = true;
    CDuiString m_foreImage;
    DWORD m_foreColor = 0;
};

}  // namespace duikit
