#pragma once

#include "controls/CTextUI.h"

// One line of text running from right to left, "speed" pixels every 20 ms;
// once it has run out on the left it re-enters from the right edge, whatever
// its length. It stands still until the mouse has entered the text and left
// it once; while the mouse is on the text it stops and shows the "hfont"
// font, and a release on the text raises "click".
class CScrollTextUI : public duikit::CTextUI {
public:
    static constexpr duikit::UINT kScrollTimerId = 13;
    static constexpr duikit::UINT kScrollPeriodMs = 20;

    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;
    duikit::UINT GetControlFlags() const override;

    int GetScrollOffset() const { return m_scrollOffset; }
    long GetTextWidth() const { return m_textWidth; }
    bool IsHovered() const { return m_hovered; }
    // The font the text is drawn with in the current state.
    int CurrentFont() const;

    void SetPos(duikit::RECT rc, bool needInvalidate = true) override;
    void SetText(std::wstring_view text) override;
    void DoEvent(duikit::TEventUI& event) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void PaintText(duikit::HDC hDC) override;

private:
    duikit::RECT TextBox() const;
    // The part of the line inside the box at the current offset: what the
    // mouse can hover and click.
    duikit::RECT VisibleTextRect() const;
    void MeasureText();
    void Advance();
    void OnMouseEnter(duikit::POINT pt);
    void OnMouseLeave(duikit::POINT pt);

    bool m_hovered = false;
    int m_hoverFont = -1;
    int m_step = 1;
    int m_scrollOffset = 0;
    long m_textWidth = 0;
};
