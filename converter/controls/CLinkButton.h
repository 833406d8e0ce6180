#pragma once

#include "controls/CButtonUI.h"

// A text button that reads like a link: its text takes the "hFont" font while
// the mouse is over it or presses it.
class CLinkButton : public duikit::CButtonUI {
public:
    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;

    int GetHoverFont() const { return m_hoverFont; }
    // The font the text is drawn with in the current state.
    int CurrentFont() const;

    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void PaintText(duikit::HDC hDC) override;

private:
    int m_hoverFont = -1;
};
