/*
 * Scrolls one line of text through the control by moving an offset on a timer. MeasureText
 * supplies the line's width, Advance moves the offset, and VisibleTextRect turns both into the
 * area that reacts to the mouse. Entering that area stops the timer and leaving it starts the
 * timer again. Painting uses the same offset, so the drawn text and the hover area move together.
 */
#include "CScrollTextUI.h"

#include "AttributeParsing.h"
#include "CPaintManagerUI.h"
#include "CRenderClip.h"
#include "CRenderEngine.h"
#include "KitGeometry.h"

#include <algorithm>

namespace {
// Larger than any expected line, so that measuring is not limited by the box.
constexpr long kMeasureBox = 9999;
}

const wchar_t* CScrollTextUI::GetClass() const
{
    return L"ScrollTextUI";
}

void* CScrollTextUI::GetInterface(std::wstring_view name)
{
    return name == L"ScrollTextUI" ? this : CTextUI::GetInterface(name);
}

// Asks for cursor events just while the text is hovered, which is when DoEvent has a cursor to
// set.
duikit::UINT CScrollTextUI::GetControlFlags() const
{
    return m_hovered ? duikit::UIFLAG_SETCURSOR : 0;
}

int CScrollTextUI::CurrentFont() const
{
    return m_hovered && m_hoverFont >= 0 ? m_hoverFont : m_font;
}

duikit::RECT CScrollTextUI::TextBox() const
{
    return duikit::DeflateRect(m_rcItem, m_rcTextPadding);
}

duikit::RECT CScrollTextUI::VisibleTextRect() const
{
    const duikit::RECT box = TextBox();
    // A positive offset moves the line left. In a box from 0 to 100 with text 200 wide, offset 150
    // puts the line at -150 to 50, so 0 to 50 is visible. Once the line is outside the box the
    // rectangle is inverted and no point lies in it.
    const long left = box.left - m_scrollOffset;
    // Clipped to the box on the right as well: a point beyond the control
    // must count as having left the text, or the line would stay stopped.
    return duikit::RECT{std::max(box.left, left), box.top, std::min(box.right, left + m_textWidth), box.bottom};
}

// Measures with the normal font even when a hover font is set, so hovering does not alter the
// scroll range. The offset returns to 0, so each new text or layout starts at the left edge of the
// box.
void CScrollTextUI::MeasureText()
{
    duikit::RECT rc{0, 0, kMeasureBox, kMeasureBox};
    duikit::CRenderEngine::DrawText(nullptr, m_pManager, rc, m_text, 0, m_font,
                                    duikit::DT_CALCRECT | duikit::DT_SINGLELINE);
    m_textWidth = m_text.empty() ? 0 : duikit::RectWidth(rc);
    m_scrollOffset = 0;
}

void CScrollTextUI::SetPos(duikit::RECT rc, bool needInvalidate)
{
    CTextUI::SetPos(rc, needInvalidate);
    MeasureText();
}

void CScrollTextUI::SetText(std::wstring_view text)
{
    CTextUI::SetText(text);
    MeasureText();
}

void CScrollTextUI::Advance()
{
    m_scrollOffset += m_step;
    // For a control 200 wide and text 80 wide, offset 80 still stands; 81 becomes -200, which
    // places the line's start 200 pixels to the right, past the visible box.
    if (m_scrollOffset > m_textWidth)
        m_scrollOffset = -static_cast<int>(duikit::RectWidth(m_rcItem));
    Invalidate();
}

void CScrollTextUI::OnMouseEnter(duikit::POINT pt)
{
    // Entering the control beside the text changes nothing, and the line keeps its state.
    if (!IsEnabled() || !duikit::PtInRect(VisibleTextRect(), pt))
        return;
    m_hovered = true;
    KillTimer(kScrollTimerId);
    Invalidate();
}

void CScrollTextUI::OnMouseLeave(duikit::POINT pt)
{
    // Still on the text (a control floating over it took the hover): the
    // next leave decides.
    if (duikit::PtInRect(VisibleTextRect(), pt) || !IsEnabled())
        return;
    m_hovered = false;
    // The class starts its timer nowhere else, so a new control stands still until this runs. No
    // earlier hover is required: leaving from beside the text starts it too.
    SetTimer(kScrollTimerId, kScrollPeriodMs);
    Invalidate();
}

void CScrollTextUI::DoEvent(duikit::TEventUI& event)
{
    switch (event.Type) {
    case duikit::UIEVENT_TIMER:
        // Other timers fall through to the base class.
        if (event.wParam == kScrollTimerId)
            return Advance();
        break;
    case duikit::UIEVENT_MOUSEENTER:
        return OnMouseEnter(event.ptMouse);
    case duikit::UIEVENT_MOUSELEAVE:
        return OnMouseLeave(event.ptMouse);
    case duikit::UIEVENT_BUTTONUP:
        if (IsEnabled() && duikit::PtInRect(VisibleTextRect(), event.ptMouse) && m_pManager)
            m_pManager->SendNotify(this, L"click");
        // Releases end here, on the text or not, so the base class does not see them.
        return;
    case duikit::UIEVENT_SETCURSOR:
        // The kit asks every control under the mouse; only the text shows the hand.
        if (m_hovered && m_pManager)
            m_pManager->SetCursor(duikit::IDC_HAND);
        return;
    default:
        break;
    }
    CTextUI::DoEvent(event);
}

void CScrollTextUI::SetAttribute(std::wstring_view name, std::wstring_view value)
{
    if (name == L"speed")
        m_step = static_cast<int>(duikit::ParseInt(value));
    else if (name == L"hfont")
        m_hoverFont = static_cast<int>(duikit::ParseInt(value));
    else
        CTextUI::SetAttribute(name, value);
}

void CScrollTextUI::PaintText(duikit::HDC hDC)
{
    if (m_text.empty())
        return;
    const duikit::RECT box = TextBox();
    const long left = box.left - m_scrollOffset;
    // The line's rectangle may begin left of the box and end right of it; the clip must stay alive
    // through DrawText to keep the text out of the padding.
    const duikit::CRenderClip clip(hDC, box);
    duikit::RECT line{left, box.top, std::max(box.right, left + m_textWidth), box.bottom};
    duikit::CRenderEngine::DrawText(hDC, m_pManager, line, m_text, CurrentTextColor(), CurrentFont(),
                                    duikit::DT_SINGLELINE | duikit::DT_VCENTER | duikit::DT_LEFT);
}
