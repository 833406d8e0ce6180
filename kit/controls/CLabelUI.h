#pragma once

#include "CControlUI.h"
#include "KitConstants.h"

namespace duikit {

// Text in a box: font, colours, alignment, padding and an optional ellipsis.
// Colours left at 0 use the window's defaults.
class CLabelUI : public CControlUI {
public:
    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;

    UINT GetTextStyle() const { return m_textStyle; }
    void SetTextStyle(UINT style);
    int GetFont() const { return m_font; }
    void SetFont(int id);
    DWORD GetTextColor() const { return m_textColor; }
    void SetTextColor(DWORD argb);
    DWORD GetDisabledTextColor() const { return m_disabledTextColor; }
    void SetDisabledTextColor(DWORD argb);
    const RECT& GetTextPadding() const { return m_rcTextPadding; }
    void SetTextPadding(RECT rc);

    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void PaintText(HDC hDC) override;

protected:
    // The colour for the current state; subclasses pick per state.
    virtual DWORD CurrentTextColor() const;
    void DrawLabelText(HDC hDC, DWORD color);

    UINT m_textStyle = DT_VCENTER | DT_SINGLELINE;
    int m_font = -1;
    DWORD m_textColor = 0;
    DWORD m_disabledTextColor = 0;
    RECT m_rcTextPadding;
};

}  // namespace duikit
