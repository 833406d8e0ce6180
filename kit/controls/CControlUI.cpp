/*
 * Supplies the state and default behaviour that controls build on. Setters store a value and then
 * ask for the work it calls for: Invalidate where only the look changes, NeedParentUpdate where
 * the layout around the control may change. The manager received in SetManager is the way to
 * repainting, focus and timers; without one, state is still stored but such requests go nowhere.
 * Events enter through Event, reach the virtual DoEvent and climb to the parent if unused, while
 * DoPaint runs the paint steps from back to front.
 */
#include "CControlUI.h"

#include "AttributeParsing.h"
#include "CPaintManagerUI.h"
#include "CRenderClip.h"
#include "CRenderEngine.h"
#include "KitGeometry.h"

#include <algorithm>

namespace duikit {

CControlUI::CControlUI() = default;

CControlUI::~CControlUI()
{
    // Derived parts are already destroyed here, so a virtual call made on this control by
    // ReapObjects reaches the base version.
    if (m_pManager)
        m_pManager->ReapObjects(this);
}

const wchar_t* CControlUI::GetClass() const
{
    return L"Control";
}

void* CControlUI::GetInterface(std::wstring_view name)
{
    return name == L"Control" ? this : nullptr;
}

UINT CControlUI::GetControlFlags() const
{
    return 0;
}

void CControlUI::SetText(std::wstring_view text)
{
    if (m_text == text)
        return;
    m_text = text;
    Invalidate();
}

void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init)
{
    m_pManager = manager;
    m_pParent = parent;
    // A control given no parent is not initialised by this call, whatever init says.
    if (init && m_pParent)
        Init();
}

void CControlUI::SetVisible(bool visible)
{
    if (m_visible == visible)
        return;
    // The effective state is compared, not the flag: under a hidden ancestor the flag may change
    // without anything to lay out again.
    const bool wasVisible = IsVisible();
    m_visible = visible;
    // A control that is being hidden must not keep the keyboard focus.
    if (m_focused && !visible && m_pManager)
        m_pManager->SetFocus(nullptr);
    if (IsVisible() != wasVisible)
        NeedParentUpdate();
}

// Asks for no layout or repaint; that is left to the caller that changed the visibility above this
// control.
void CControlUI::SetInternVisible(bool visible)
{
    m_internVisible = visible;
    if (!visible && m_focused && m_pManager)
        m_pManager->SetFocus(nullptr);
}

void CControlUI::SetEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    Invalidate();
}

void CControlUI::SetFocus()
{
    // m_focused is not set here; it changes when DoEvent gets the focus event.
    if (m_pManager)
        m_pManager->SetFocus(this);
}

void CControlUI::SetFloat(bool isFloat)
{
    m_float = isFloat;
    NeedParentUpdate();
}

void CControlUI::SetPos(RECT rc, bool needInvalidate)
{
    // A reversed rectangle collapses to an empty one: left 50 and right 30 become 50 and 50, so
    // width and height are not negative.
    if (rc.right < rc.left)
        rc.right = rc.left;
    if (rc.bottom < rc.top)
        rc.bottom = rc.top;
    const RECT old = m_rcItem;
    m_rcItem = rc;
    // Being placed is what answers a NeedUpdate request.
    m_updateNeeded = false;
    // The union also covers the place the control has left: a move from 0-10 to 20-30 repaints
    // 0-30.
    if (needInvalidate && m_pManager && !(old == rc))
        m_pManager->Invalidate(UnionRect(old, rc));
}

void CControlUI::SetFixedXY(POINT pt)
{
    m_fixedXY = pt;
    NeedParentUpdate();
}

void CControlUI::SetFixedWidth(long cx)
{
    // A negative width is stored as 0, which means stretch.
    m_fixedSize.cx = std::max(0L, cx);
    NeedParentUpdate();
}

void CControlUI::SetFixedHeight(long cy)
{
    m_fixedSize.cy = std::max(0L, cy);
    NeedParentUpdate();
}

void CControlUI::SetPadding(RECT rc)
{
    m_rcPadding = rc;
    NeedParentUpdate();
}

// The base ignores the space on offer and reports the fixed size; 0 in a direction tells the
// container that the control has no wish of its own there. Minimum and maximum sizes are not
// applied here.
SIZE CControlUI::EstimateSize(SIZE)
{
    return m_fixedSize;
}

void CControlUI::SetBkColor(DWORD argb)
{
    m_bkColor = argb;
    Invalidate();
}

void CControlUI::SetBorderColor(DWORD argb)
{
    m_borderColor = argb;
    Invalidate();
}

void CControlUI::SetBorderSize(int size)
{
    m_borderSize = std::max(0, size);
    Invalidate();
}

void CControlUI::SetBorderRound(SIZE round)
{
    m_borderRound = round;
    Invalidate();
}

void CControlUI::SetBkImage(std::wstring_view description)
{
    if (m_bkImage == description)
        return;
    m_bkImage = description;
    Invalidate();
}

void CControlUI::Invalidate()
{
    // A hidden control asks for no repaint, so the area it leaves must be repainted through its
    // parent.
    if (m_pManager && IsVisible())
        m_pManager->Invalidate(m_rcItem);
}

void CControlUI::NeedUpdate()
{
    m_updateNeeded = true;
    if (m_pManager)
        m_pManager->NeedUpdate();
}

// For changes that affect the control's place: the parent is the one that hands out rectangles, so
// it gets marked. A control without a parent marks itself.
void CControlUI::NeedParentUpdate()
{
    if (m_pParent)
        m_pParent->NeedUpdate();
    else
        NeedUpdate();
    Invalidate();
}

void CControlUI::DoInit() {}

void CControlUI::Init()
{
    DoInit();
}

void CControlUI::Event(TEventUI& event)
{
    // Climbs from parent to parent until one takes mouse input. If none is left, the last one
    // handles the event itself.
    if (!m_mouseEnabled && IsMouseEvent(event.Type) && m_pParent)
        return m_pParent->Event(event);
    DoEvent(event);
}

void CControlUI::DoEvent(TEventUI& event)
{
    switch (event.Type) {
    case UIEVENT_SETFOCUS:
        m_focused = true;
        Invalidate();
        return;
    case UIEVENT_KILLFOCUS:
        m_focused = false;
        Invalidate();
        return;
    // These concern this control alone, so they stop here and do not climb to the parent.
    case UIEVENT_TIMER:
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
        return;
    default:
        // What a control does not use, its parent may (wheel scrolling, keys).
        if (m_pParent)
            m_pParent->DoEvent(event);
    }
}

bool CControlUI::Activate()
{
    return IsVisible() && IsEnabled();
}

// Derived classes test their own names first and pass the rest on to here. A name unknown here too
// is ignored.
void CControlUI::SetAttribute(std::wstring_view name, std::wstring_view value)
{
    if (name == L"name")
        SetName(value);
    else if (name == L"text")
        SetText(value);
    else if (name == L"tooltip")
        SetToolTip(value);
    else if (name == L"userdata")
        SetUserData(value);
    else if (name == L"visible")
        SetVisible(ParseBool(value));
    else if (name == L"enabled")
        SetEnabled(ParseBool(value));
    else if (name == L"mouse")
        SetMouseEnabled(ParseBool(value));
    else if (name == L"float")
        SetFloat(ParseBool(value));
    else if (name == L"pos") {
        // The numbers are left, top, right and bottom: 10, 20, 110, 50 give position 10, 20, width
        // 100 and height 30. A missing left or top counts as 0.
        const std::vector<long> v = ParseIntList(value);
        SetFixedXY(POINT{v.size() > 0 ? v[0] : 0, v.size() > 1 ? v[1] : 0});
        // Two numbers move the control and keep its size.
        if (v.size() >= 4) {
            SetFixedWidth(v[2] - v[0]);
            SetFixedHeight(v[3] - v[1]);
        }
    } else if (name == L"padding")
        SetPadding(ParseRect(value));
    else if (name == L"width")
        SetFixedWidth(ParseInt(value));
    else if (name == L"height")
        SetFixedHeight(ParseInt(value));
    else if (name == L"minwidth")
        m_minSize.cx = ParseInt(value);
    else if (name == L"minheight")
        m_minSize.cy = ParseInt(value);
    else if (name == L"maxwidth")
        m_maxSize.cx = ParseInt(value);
    else if (name == L"maxheight")
        m_maxSize.cy = ParseInt(value);
    else if (name == L"bkcolor")
        SetBkColor(ParseColor(value));
    else if (name == L"bordercolor")
        SetBorderColor(ParseColor(value));
    else if (name == L"bordersize")
        SetBorderSize(static_cast<int>(ParseInt(value)));
    else if (name == L"borderround")
        SetBorderRound(ParseSize(value));
    else if (name == L"bkimage")
        SetBkImage(value);
}

void CControlUI::ApplyAttributeList(std::wstring_view list)
{
    // The same quoting as image descriptions: name="value" or name='value'.
    for (const auto& [name, value] : ParseQuotedPairs(list))
        SetAttribute(name, value);
}

CControlUI* CControlUI::FindControl(FINDCONTROLPROC proc, void* data, UINT flags)
{
    if ((flags & UIFIND_VISIBLE) && !IsVisible())
        return nullptr;
    if ((flags & UIFIND_ENABLED) && !IsEnabled())
        return nullptr;
    // With UIFIND_HITTEST set, data must point to a POINT, in the same coordinates as m_rcItem.
    if ((flags & UIFIND_HITTEST) && (!m_mouseEnabled || !PtInRect(m_rcItem, *static_cast<POINT*>(data))))
        return nullptr;
    // The callback decides the match; null from it lets the caller search on.
    return proc(this, data);
}

bool CControlUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl)
{
    // Tested before the paint area, so painting stops here even if this control lies outside it.
    if (this == stopControl)
        return false;
    // Kept in a member because DrawImage needs it in the steps below.
    if (!IntersectRect(&m_rcPaint, rcPaint, m_rcItem))
        return true;
    const bool round = m_borderRound.cx > 0 || m_borderRound.cy > 0;
    // Rounded corners belong to the whole control, so the clip then uses m_rcItem; with m_rcPaint
    // the corners of the repainted part would be rounded instead.
    const CRenderClip clip(hDC, round ? m_rcItem : m_rcPaint, m_borderRound.cx, m_borderRound.cy);
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    PaintStatusImage(hDC);
    PaintText(hDC);
    // The border goes last, so that neither image nor text covers it.
    PaintBorder(hDC);
    return true;
}

void CControlUI::PaintBkColor(HDC hDC)
{
    CRenderEngine::DrawColor(hDC, m_rcItem, m_bkColor);
}

void CControlUI::PaintBkImage(HDC hDC)
{
    if (!m_bkImage.empty())
        DrawImage(hDC, m_bkImage);
}

void CControlUI::PaintStatusImage(HDC) {}

void CControlUI::PaintText(HDC) {}

void CControlUI::PaintBorder(HDC hDC)
{
    if (m_borderSize <= 0)
        return;
    if (m_borderRound.cx > 0 || m_borderRound.cy > 0)
        CRenderEngine::DrawRoundRect(hDC, m_rcItem, m_borderSize, m_borderRound.cx, m_borderRound.cy, m_borderColor);
    else
        CRenderEngine::DrawRect(hDC, m_rcItem, m_borderSize, m_borderColor);
}

// Meant for the paint steps: m_rcPaint holds the area worked out by the latest DoPaint.
bool CControlUI::DrawImage(HDC hDC, std::wstring_view description)
{
    return CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcPaint, description);
}

bool CControlUI::SetTimer(UINT id, UINT milliseconds)
{
    // False without a manager, so a timer cannot be started before the control is attached to one.
    return m_pManager && m_pManager->SetTimer(this, id, milliseconds);
}

bool CControlUI::KillTimer(UINT id)
{
    return m_pManager && m_pManager->KillTimer(this, id);
}

}  // namespace duikit
