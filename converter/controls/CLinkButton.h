#pragma once

#include "controls/CButtonUI.h"

#include <string>

// A text button that reads like a link: its text takes the "hFont" font while
// the mouse is over it or presses it. With a "url" it opens that address in
// the desktop's browser when clicked, before its "click" goes out.
class CLinkButton : public duikit::CButtonUI {
public:
    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;

    int GetHoverFont() const { return m_hoverFont; }
    // The font the text is drawn with in the current state.
    int CurrentFont() const;
    const std::wstring& GetUrl() const { return m_url; }

    bool Activate() override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void PaintText(duikit::HDC hDC) override;

private:
    int m_hoverFont = -1;
    std::wstring m_url;
};
