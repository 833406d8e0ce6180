#pragma once

#include "CProgressUI.h"

namespace duikit {

// A progress bar with a thumb the user drags or clicks to: while dragging it
// raises "movevaluechanged", on release (and on each wheel step)
// "valuechanged". SetValue raises nothing.
class CSliderUI : public CProgressUI {
public:
    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;
    UINT GetControlFlags() const override;

    int GetChangeStep() const { return m_step; }
    void SetChangeStep(int step) { m_step = step; }
    RECT GetThumbRect() const;

    void DoEvent(TEventUI& event) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void PaintStatusImage(HDC hDC) override;

private:
    int ValueAt(POINT pt) const;
    void Track(POINT pt, const wchar_t* notification);

    SIZE m_thumbSize{10, 10};
    CDuiString m_thumbImage;
    CDuiString m_thumbHotImage;
    CDuiString m_thumbPushedImage;
    int m_step = 1;
    UINT m_state = 0;
};

}  // namespace duikit
