#pragma once

#include "controls/CTextUI.h"

// One line of text running from right to left when it is wider than its box
// ("speed" pixels every 20 ms, re-entering from the right edge once it has
// left). Text that fits stands still. The mouse over the text pauses it and
// shows it in the "hfont" font; a release over the text raises "click".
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

    void SetPos(duikit::RECT rc, bool needInvalidate = true) override;
    void SetText(std::wstring_view text) override;
    void DoInit() override;
    void DoEvent(duikit::TEventUI& event) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void PaintText(duikit::HDC hDC) override;

private:
    duikit::RECT TextBox() const;
    // The part of the line inside the box at the current offset: what the
    // mouse can hover.
    duikit::RECT VisibleTextRect() const;
    void MeasureText();
    // Runs the timer exactly while the text overflows and the mouse is away.
    void UpdateScrolling();
    void Advance();
    void SetHovered(bool hovered);

    bool m_hovered = false;
    int m_hoverFont = -1;
    int m_step = 1;
    int m_scrollOffset = 0;
    long m_textWidth = 0;
};
