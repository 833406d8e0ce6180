/*
 * Records mouse input as bits in m_buttonState and derives both clicks and appearance from them.
 * DoEvent changes the bits through SetState, which repaints only on a real change, and passes a
 * completed press or the space key to Activate, which sends "click". Painting reads the same bits:
 * pushed comes before hot, and a colour or image that isn't set gives way to the next candidate.
 */
#include "CButtonUI.h"

#include "AttributeParsing.h"
#include "CPaintManagerUI.h"
#include "CRenderEngine.h"
#include "KitGeometry.h"

namespace duikit {

CButtonUI::CButtonUI()
{
    m_textStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
}

const wchar_t* CButtonUI::GetClass() const
{
    return L"Button";
}

// The result is an untyped CButtonUI pointer, so a caller asking for "Button" must cast it back to
// exactly that type.
void* CButtonUI::GetInterface(std::wstring_view name)
{
    return name == L"Button" ? this : CLabelUI::GetInterface(name);
}

// A disabled button stays a tab stop and loses only the cursor flag.
UINT CButtonUI::GetControlFlags() const
{
    return IsEnabled() ? UIFLAG_TABSTOP | UIFLAG_SETCURSOR : UIFLAG_TABSTOP;
}

// If the base refuses, no notification goes out. Without a manager the call still succeeds, but
// silently.
bool CButtonUI::Activate()
{
    if (!CControlUI::Activate())
        return false;
    if (m_pManager)
        m_pManager->SendNotify(this, L"click");
    return true;
}

void CButtonUI::SetState(UINT bits, bool on)
{
    const UINT state = on ? (m_buttonState | bits) : (m_buttonState & ~bits);
    if (state == m_buttonState)
        return;
    m_buttonState = state;
    Invalidate();
}

void CButtonUI::SetEnabled(bool enabled)
{
    CLabelUI::SetEnabled(enabled);
    // A press interrupted by disabling is forgotten, so the button does not come back pushed or
    // hot when enabled again.
    if (!enabled)
        m_buttonState = 0;
}

void CButtonUI::DoEvent(TEventUI& event)
{
    if (!IsEnabled() && IsMouseEvent(event.Type))
        return;
    switch (event.Type) {
    case UIEVENT_MOUSEENTER:
        return SetState(UISTATE_HOT, true);
    case UIEVENT_MOUSELEAVE:
        return SetState(UISTATE_HOT, false);
    case UIEVENT_BUTTONDOWN:
    // The second press of a quick pair arrives as a double click; treating it as a press lets two
    // fast clicks count as two.
    case UIEVENT_DBLCLICK:
        return SetState(UISTATE_PUSHED | UISTATE_CAPTURED, true);
    case UIEVENT_MOUSEMOVE:
        // While captured, the pushed look follows the pointer. With m_rcItem {0, 0, 80, 24},
        // dragging to (90, 10) clears UISTATE_PUSHED and returning to (40, 10) sets it again; the
        // capture bit stays throughout.
        if (m_buttonState & UISTATE_CAPTURED)
            SetState(UISTATE_PUSHED, PtInRect(m_rcItem, event.ptMouse));
        return;
    case UIEVENT_BUTTONUP:
        // A release whose press began elsewhere is no click.
        if (!(m_buttonState & UISTATE_CAPTURED))
            return;
        // Cleared before Activate, because the click handler runs outside code that should find
        // the button at rest.
        SetState(UISTATE_PUSHED | UISTATE_CAPTURED, false);
        if (PtInRect(m_rcItem, event.ptMouse))
            Activate();
        return;
    case UIEVENT_KEYDOWN:
        if (event.chKey == VK_SPACE)
            Activate();
        else
            CLabelUI::DoEvent(event);
        return;
    default:
        CLabelUI::DoEvent(event);
    }
}

void CButtonUI::SetNormalImage(std::wstring_view image)
{
    m_normalImage = image;
    Invalidate();
}

void CButtonUI::SetHotImage(std::wstring_view image)
{
    m_hotImage = image;
    Invalidate();
}

void CButtonUI::SetPushedImage(std::wstring_view image)
{
    m_pushedImage = image;
    Invalidate();
}

void CButtonUI::SetDisabledImage(std::wstring_view image)
{
    m_disabledImage = image;
    Invalidate();
}

// Names not listed here belong to the label, which receives them unchanged.
void CButtonUI::SetAttribute(std::wstring_view name, std::wstring_view value)
{
    if (name == L"normalimage")
        SetNormalImage(value);
    else if (name == L"hotimage")
        SetHotImage(value);
    else if (name == L"pushedimage")
        SetPushedImage(value);
    else if (name == L"focusedimage")
        m_focusedImage = value;
    else if (name == L"disabledimage")
        SetDisabledImage(value);
    else if (name == L"hottextcolor")
        m_hotTextColor = ParseColor(value);
    else if (name == L"pushedtextcolor")
        m_pushedTextColor = ParseColor(value);
    else if (name == L"focusedtextcolor")
        m_focusedTextColor = ParseColor(value);
    else if (name == L"hotbkcolor")
        m_hotBkColor = ParseColor(value);
    else if (name == L"pushedbkcolor")
        m_pushedBkColor = ParseColor(value);
    else
        CLabelUI::SetAttribute(name, value);
}

// A colour of 0 means not set. A button both pushed and hot, with no pushed colour, takes the hot
// one; a disabled button goes straight to the label's choice.
DWORD CButtonUI::CurrentTextColor() const
{
    if (IsEnabled()) {
        if ((m_buttonState & UISTATE_PUSHED) && m_pushedTextColor)
            return m_pushedTextColor;
        if ((m_buttonState & UISTATE_HOT) && m_hotTextColor)
            return m_hotTextColor;
        if (IsFocused() && m_focusedTextColor)
            return m_focusedTextColor;
    }
    return CLabelUI::CurrentTextColor();
}

// Same order as the text colour, but focus has no background of its own.
void CButtonUI::PaintBkColor(HDC hDC)
{
    DWORD color = m_bkColor;
    if ((m_buttonState & UISTATE_PUSHED) && m_pushedBkColor)
        color = m_pushedBkColor;
    else if ((m_buttonState & UISTATE_HOT) && m_hotBkColor)
        color = m_hotBkColor;
    CRenderEngine::DrawColor(hDC, m_rcItem, color);
}

// Returns a reference to a member, so it is valid only while the button lives. A disabled button
// without its own image falls through to the later candidates.
const CDuiString& CButtonUI::StateImage() const
{
    if (!IsEnabled() && !m_disabledImage.empty())
        return m_disabledImage;
    if ((m_buttonState & UISTATE_PUSHED) && !m_pushedImage.empty())
        return m_pushedImage;
    if ((m_buttonState & UISTATE_HOT) && !m_hotImage.empty())
        return m_hotImage;
    if (IsFocused() && !m_focusedImage.empty())
        return m_focusedImage;
    return m_normalImage;
}

void CButtonUI::PaintStatusImage(HDC hDC)
{
    const CDuiString& image = StateImage();
    if (!image.empty())
        DrawImage(hDC, image);
}

}  // namespace duikit
