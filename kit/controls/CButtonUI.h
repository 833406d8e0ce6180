#pragma once

#include "CLabelUI.h"

namespace duikit {

// A label that shows its state (normal, hot, pushed, focused, disabled) with
// images and colours, and raises "click" when released over itself or
// activated with the space key.
class CButtonUI : public CLabelUI {
public:
    CButtonUI();
    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;
    UINT GetControlFlags() const override;

    bool Activate() override;
    void SetEnabled(bool enabled = true) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void PaintBkColor(HDC hDC) override;
    void PaintStatusImage(HDC hDC) override;

    UINT GetButtonState() const { return m_buttonState; }
    void SetNormalImage(std::wstring_view image);
    void SetHotImage(std::wstring_view image);
    void SetPushedImage(std::wstring_view image);
    void SetDisabledImage(std::wstring_view image);
    void SetHotTextColor(DWORD argb) { m_hotTextColor = argb; }
    void SetPushedTextColor(DWORD argb) { m_pushedTextColor = argb; }

protected:
    DWORD CurrentTextColor() const override;
    // The image for the current state, falling back to the normal image.
    const CDuiString& StateImage() const;
    void SetState(UINT bits, bool on);

    UINT m_buttonState = 0;
    CDuiString m_normalImage;
    CDuiString m_hotImage;
    CDuiString m_pushedImage;
    CDuiString m_focusedImage;
    CDuiString m_disabledImage;
    DWORD m_hotTextColor = 0;
    DWORD m_pushedTextColor = 0;
    DWORD m_focusedTextColor = 0;
    DWORD m_hotBkColor = 0;
    DWORD m_pushedBkColor = 0;
};

}  // namespace duikit
