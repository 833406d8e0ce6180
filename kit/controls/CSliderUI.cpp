/*
 * Turns mouse positions into values and values into a thumb position, on top of the progress bar's
 * range and painting. DoEvent keeps the captured, pushed and hot bits in m_state and passes
 * presses, drags and releases to Track, which sets the value from ValueAt and notifies.
 * GetThumbRect and ValueAt are inverse mappings over the same travel, the control's length less
 * the thumb's, so a change to one needs the same change in the other.
 */
#include "CSliderUI.h"

#include "AttributeParsing.h"
#include "CPaintManagerUI.h"
#include "CRenderEngine.h"
#include "KitGeometry.h"

#include <algorithm>

namespace duikit {

const wchar_t* CSliderUI::GetClass() const
{
    return L"Slider";
}

void* CSliderUI::GetInterface(std::wstring_view name)
{
    return name == L"Slider" ? this : CProgressUI::GetInterface(name);
}

UINT CSliderUI::GetControlFlags() const
{
    return IsEnabled() ? UIFLAG_SETCURSOR : 0;
}

RECT CSliderUI::GetThumbRect() const
{
    // At least 1, so an empty range does not divide by zero.
    const long span = std::max(1, m_max - m_min);
    if (m_horizontal) {
        const long travel = RectWidth(m_rcItem) - m_thumbSize.cx;
        // With a bar 110 wide, a thumb 10 wide and a range of 0 to 100, travel is 100 and the
        // value 50 puts the thumb 50 from the left edge.
        const long left = m_rcItem.left + travel * (m_value - m_min) / span;
        const long top = (m_rcItem.top + m_rcItem.bottom - m_thumbSize.cy) / 2;
        return RECT{left, top, left + m_thumbSize.cx, top + m_thumbSize.cy};
    }
    const long travel = RectHeight(m_rcItem) - m_thumbSize.cy;
    // Vertical values grow upwards, so the minimum rests at the bottom edge.
    const long top = m_rcItem.bottom - m_thumbSize.cy - travel * (m_value - m_min) / span;
    const long left = (m_rcItem.left + m_rcItem.right - m_thumbSize.cx) / 2;
    return RECT{left, top, left + m_thumbSize.cx, top + m_thumbSize.cy};
}

int CSliderUI::ValueAt(POINT pt) const
{
    const long span = m_max - m_min;
    const long travel = m_horizontal ? RectWidth(m_rcItem) - m_thumbSize.cx : RectHeight(m_rcItem) - m_thumbSize.cy;
    // A thumb as long as the bar or longer has nowhere to move, and travel is a divisor below.
    if (travel <= 0)
        return m_min;
    // Half the thumb is taken off so that the thumb's centre, not its edge, goes to the pointer.
    const long offset =
        m_horizontal ? pt.x - m_rcItem.left - m_thumbSize.cx / 2 : m_rcItem.bottom - pt.y - m_thumbSize.cy / 2;
    // Rounded to the nearest value, so a click lands where the user aimed.
    const long value = m_min + (offset * span + (offset >= 0 ? travel / 2 : -travel / 2)) / travel;
    // A drag may leave the control, so the result is held to the range. For travel 200 and a range
    // of 0 to 10, offset 29 gives (290 + 100) / 200 = 1 and offset 30 gives 2.
    return static_cast<int>(std::clamp(value, static_cast<long>(m_min), static_cast<long>(m_max)));
}

void CSliderUI::Track(POINT pt, const wchar_t* notification)
{
    const int before = m_value;
    SetValue(ValueAt(pt));
    // A drag notifies only when the value changes, but the final "valuechanged" is sent even for
    // an unchanged value, so listeners learn that the drag ended. The view makes this a comparison
    // of text, not of pointers.
    if (m_pManager && (m_value != before || notification == std::wstring_view(L"valuechanged")))
        m_pManager->SendNotify(this, notification);
}

void CSliderUI::DoEvent(TEventUI& event)
{
    if (!IsEnabled() && IsMouseEvent(event.Type))
        return;
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
        m_state |= UISTATE_CAPTURED | UISTATE_PUSHED;
        Track(event.ptMouse, L"movevaluechanged");
        return;
    case UIEVENT_MOUSEMOVE:
        if (m_state & UISTATE_CAPTURED)
            Track(event.ptMouse, L"movevaluechanged");
        return;
    case UIEVENT_BUTTONUP:
        // A release without a press that began here is ignored.
        if (!(m_state & UISTATE_CAPTURED))
            return;
        m_state &= ~(UISTATE_CAPTURED | UISTATE_PUSHED);
        Track(event.ptMouse, L"valuechanged");
        return;
    case UIEVENT_SCROLLWHEEL: {
        // The wheel delta is the signed high word; without the cast, a turn backwards would read
        // as a large positive number.
        const auto delta = static_cast<std::int16_t>(HIWORD(event.wParam));
        SetValue(m_value + (delta > 0 ? m_step : -m_step));
        if (m_pManager)
            m_pManager->SendNotify(this, L"valuechanged");
        return;
    }
    case UIEVENT_MOUSEENTER:
        m_state |= UISTATE_HOT;
        Invalidate();
        return;
    case UIEVENT_MOUSELEAVE:
        m_state &= ~UISTATE_HOT;
        Invalidate();
        return;
    default:
        CProgressUI::DoEvent(event);
    }
}

void CSliderUI::SetAttribute(std::wstring_view name, std::wstring_view value)
{
    if (name == L"thumbimage")
        m_thumbImage = value;
    else if (name == L"thumbhotimage")
        m_thumbHotImage = value;
    else if (name == L"thumbpushedimage")
        m_thumbPushedImage = value;
    else if (name == L"thumbsize")
        m_thumbSize = ParseSize(value);
    else if (name == L"step")
        m_step = static_cast<int>(ParseInt(value));
    else
        CProgressUI::SetAttribute(name, value);
}

void CSliderUI::PaintStatusImage(HDC hDC)
{
    // The bar goes first so that the thumb lies on top of it. Pushed wins over hot, and a state
    // without an image of its own falls back to the plain thumb.
    CProgressUI::PaintStatusImage(hDC);
    const CDuiString* image = &m_thumbImage;
    if ((m_state & UISTATE_PUSHED) && !m_thumbPushedImage.empty())
        image = &m_thumbPushedImage;
    else if ((m_state & UISTATE_HOT) && !m_thumbHotImage.empty())
        image = &m_thumbHotImage;
    if (image->empty())
        return;
    const RECT thumb = GetThumbRect();
    CRenderEngine::DrawImageString(hDC, m_pManager, thumb, thumb, *image);
}

}  // namespace duikit
