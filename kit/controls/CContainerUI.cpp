/*
 * Keeps an ordered list of owned children and hands down to them what concerns the whole subtree:
 * manager, visibility, position, painting and searches. A change to the list or to a layout value
 * asks for a new layout; SetPos then places the children, and DoPaint and FindControl work from
 * the rectangles it left. Scroll position and range live here too, but the range only grows above
 * 0 when a layout calls UpdateScrollRange, which SetPos of this class does not do.
 */
#include "CContainerUI.h"

#include "AttributeParsing.h"
#include "CPaintManagerUI.h"
#include "CRenderClip.h"
#include "CRenderEngine.h"
#include "KitGeometry.h"

#include <algorithm>

namespace duikit {

namespace {
constexpr long kWheelStep = 40;
constexpr DWORD kScrollTrackColor = 0x20000000;
constexpr DWORD kScrollThumbColor = 0x60000000;
}  // namespace

// Deletes the children at once, without the manager's delayed cleanup. Each child's destructor
// still calls its manager, so the manager must outlive the tree.
CContainerUI::~CContainerUI()
{
    for (CControlUI* item : m_items)
        delete item;
}

const wchar_t* CContainerUI::GetClass() const
{
    return L"Container";
}

void* CContainerUI::GetInterface(std::wstring_view name)
{
    return name == L"Container" ? this : CControlUI::GetInterface(name);
}

CControlUI* CContainerUI::GetItemAt(int index) const
{
    return index >= 0 && index < static_cast<int>(m_items.size()) ? m_items[static_cast<size_t>(index)] : nullptr;
}

int CContainerUI::GetItemIndex(CControlUI* control) const
{
    const auto it = std::find(m_items.begin(), m_items.end(), control);
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

bool CContainerUI::SetItemIndex(CControlUI* control, int index)
{
    // The qualified call skips overrides, so the result is an index into m_items itself, as the
    // erase below needs.
    const int from = CContainerUI::GetItemIndex(control);
    if (from < 0 || index < 0 || index >= static_cast<int>(m_items.size()))
        return false;
    m_items.erase(m_items.begin() + from);
    // The index counts after the removal: moving A to 2 in A, B, C leaves B, C and then gives B,
    // C, A.
    m_items.insert(m_items.begin() + index, control);
    NeedUpdate();
    Invalidate();
    return true;
}

bool CContainerUI::Add(CControlUI* control)
{
    return AddAt(control, GetCount());
}

bool CContainerUI::AddAt(CControlUI* control, int index)
{
    if (!control || index < 0 || index > static_cast<int>(m_items.size()))
        return false;
    m_items.insert(m_items.begin() + index, control);
    // The child takes over the container's effective visibility, so one added to a hidden
    // container starts hidden.
    control->SetInternVisible(IsVisible());
    // Without a manager only the parent link is set and Init is held back; a later SetManager on
    // this container passes the manager down.
    if (m_pManager)
        m_pManager->InitControls(control, this);
    else
        control->SetManager(nullptr, this, false);
    NeedUpdate();
    Invalidate();
    return true;
}

bool CContainerUI::Remove(CControlUI* control, bool doNotDestroy)
{
    const int index = GetItemIndex(control);
    return index >= 0 && RemoveAt(index, doNotDestroy);
}

bool CContainerUI::RemoveAt(int index, bool doNotDestroy)
{
    CControlUI* control = CContainerUI::GetItemAt(index);
    if (!control)
        return false;
    // Taken out of the list before Detach, which may delete it at once, so m_items does not hold a
    // dead pointer.
    m_items.erase(m_items.begin() + index);
    Detach(control, doNotDestroy);
    NeedUpdate();
    Invalidate();
    return true;
}

void CContainerUI::RemoveAll()
{
    std::vector<CControlUI*> items;
    // The list is emptied before the first child is detached, so code called from Detach finds an
    // empty container and not a half-deleted one.
    items.swap(m_items);
    for (CControlUI* control : items)
        Detach(control, false);
    m_scrollPos = 0;
    NeedUpdate();
    Invalidate();
}

// Ends the container's hold on a child that has already left m_items. With a manager the child is
// reaped first and its deletion put off; without one it is deleted on the spot. With doNotDestroy
// set, the caller becomes the owner.
void CContainerUI::Detach(CControlUI* control, bool doNotDestroy)
{
    if (!m_pManager) {
        if (!doNotDestroy)
            delete control;
        return;
    }
    m_pManager->ReapObjects(control);
    if (!doNotDestroy)
        m_pManager->AddDelayedCleanup(control);
}

void CContainerUI::SetInset(RECT rc)
{
    m_rcInset = rc;
    NeedUpdate();
}

void CContainerUI::SetChildPadding(int padding)
{
    m_childPadding = padding;
    NeedUpdate();
}

void CContainerUI::EnableScrollBar(bool enable)
{
    m_scrollEnabled = enable;
    NeedUpdate();
}

void CContainerUI::SetScrollPos(long pos)
{
    // With a range of 0 the position can only be 0. An unchanged position returns early and costs
    // no new layout.
    pos = std::clamp(pos, 0L, m_scrollRange);
    if (pos == m_scrollPos)
        return;
    m_scrollPos = pos;
    NeedUpdate();
    Invalidate();
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init)
{
    // Children go first, so when init is set they are initialised before the container's own Init
    // runs.
    for (CControlUI* item : m_items)
        item->SetManager(manager, this, init);
    CControlUI::SetManager(manager, parent, init);
}

void CContainerUI::SetInternVisible(bool visible)
{
    CControlUI::SetInternVisible(visible);
    // Passes on IsVisible() and not the argument: if this container is hidden by its own flag, its
    // children stay hidden even when an ancestor is shown again.
    for (CControlUI* item : m_items)
        item->SetInternVisible(IsVisible());
}

void CContainerUI::SetVisible(bool visible)
{
    CControlUI::SetVisible(visible);
    for (CControlUI* item : m_items)
        item->SetInternVisible(IsVisible());
}

RECT CContainerUI::InnerRect() const
{
    RECT inner = DeflateRect(m_rcItem, m_rcInset);
    // The strip for the scroll bar comes off only while there is something to scroll: a right edge
    // of 200 becomes 192.
    if (m_scrollRange > 0)
        inner.right -= kScrollBarWidth;
    return inner;
}

// Content of 500 in a box of 300 gives a range of 200, and a position left at 250 is pulled back
// to 200. If the content fits or scrolling is off, both become 0.
void CContainerUI::UpdateScrollRange(long contentHeight, long boxHeight)
{
    m_scrollRange = m_scrollEnabled ? std::max(0L, contentHeight - boxHeight) : 0;
    m_scrollPos = std::clamp(m_scrollPos, 0L, m_scrollRange);
}

void CContainerUI::SetPos(RECT rc, bool needInvalidate)
{
    CControlUI::SetPos(rc, needInvalidate);
    const RECT inner = InnerRect();
    for (CControlUI* item : m_items) {
        // A hidden child keeps its old rectangle.
        if (!item->IsVisible())
            continue;
        if (item->IsFloat()) {
            SetFloatPos(item);
            continue;
        }
        const RECT pad = item->GetPadding();
        RECT box = DeflateRect(inner, pad);
        // A wanted size of 0 fills the box, and a larger one is cut to it: in a box 100 high, a
        // child asking for 24 gets 24 and one asking for 150 gets 100.
        const SIZE size = item->EstimateSize(SIZE{RectWidth(box), RectHeight(box)});
        if (size.cx > 0)
            box.right = std::min(box.right, box.left + size.cx);
        if (size.cy > 0)
            box.bottom = std::min(box.bottom, box.top + size.cy);
        item->SetPos(box, false);
    }
}

void CContainerUI::SetFloatPos(CControlUI* control)
{
    const POINT xy = control->GetFixedXY();
    SIZE size = control->EstimateSize(SIZE{RectWidth(m_rcItem), RectHeight(m_rcItem)});
    // Measured from the outer rectangle, so inset and scroll position do not count. With the
    // container at 100, x of 20 and a width of 50, the child spans 120 to 170; a width of 0 runs
    // to the container's right edge.
    const long left = m_rcItem.left + xy.x;
    const long top = m_rcItem.top + xy.y;
    const long right = size.cx > 0 ? left + size.cx : m_rcItem.right;
    const long bottom = size.cy > 0 ? top + size.cy : m_rcItem.bottom;
    control->SetPos(RECT{left, top, right, bottom}, false);
}

void CContainerUI::DoEvent(TEventUI& event)
{
    if (event.Type == UIEVENT_SCROLLWHEEL && m_scrollRange > 0) {
        // The high word holds a signed delta: -120 arrives as 65416, and without the cast it would
        // count as positive. Only the sign is used, so each event moves by one step. Without a
        // range the event goes on to the base, which offers it to the parent.
        const auto delta = static_cast<std::int16_t>(HIWORD(event.wParam));
        SetScrollPos(m_scrollPos + (delta > 0 ? -kWheelStep : kWheelStep));
        return;
    }
    CControlUI::DoEvent(event);
}

void CContainerUI::SetAttribute(std::wstring_view name, std::wstring_view value)
{
    if (name == L"inset")
        SetInset(ParseRect(value));
    else if (name == L"childpadding")
        SetChildPadding(static_cast<int>(ParseInt(value)));
    else if (name == L"vscrollbar")
        EnableScrollBar(ParseBool(value));
    else
        CControlUI::SetAttribute(name, value);
}

CControlUI* CContainerUI::FindInChildren(FINDCONTROLPROC proc, void* data, UINT flags)
{
    const bool topFirst = (flags & UIFIND_TOP_FIRST) != 0;
    const int count = static_cast<int>(m_items.size());
    for (int i = 0; i < count; ++i) {
        // Later children are painted over earlier ones, so a search from the top runs backwards.
        CControlUI* item = m_items[static_cast<size_t>(topFirst ? count - 1 - i : i)];
        if (CControlUI* found = item->FindControl(proc, data, flags))
            return found;
    }
    return nullptr;
}

// A container that fails the visible or enabled test hides its whole subtree from the search. In a
// hit test children are asked before the container, and they can be hit even if the container
// itself takes no mouse input.
CControlUI* CContainerUI::FindControl(FINDCONTROLPROC proc, void* data, UINT flags)
{
    if ((flags & UIFIND_VISIBLE) && !IsVisible())
        return nullptr;
    if ((flags & UIFIND_ENABLED) && !IsEnabled())
        return nullptr;
    if (flags & UIFIND_HITTEST) {
        if (!PtInRect(m_rcItem, *static_cast<POINT*>(data)))
            return nullptr;
        if (CControlUI* child = FindInChildren(proc, data, flags))
            return child;
        return m_mouseEnabled ? proc(this, data) : nullptr;
    }
    if (flags & UIFIND_ME_FIRST)
        if (CControlUI* self = proc(this, data))
            return self;
    if (CControlUI* child = FindInChildren(proc, data, flags))
        return child;
    // With UIFIND_ME_FIRST this control has already been asked above, so it is not asked twice.
    return (flags & UIFIND_ME_FIRST) ? nullptr : proc(this, data);
}

bool CContainerUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl)
{
    // False means stopControl was reached and must be passed up at once, so nothing after it is
    // painted. True also covers a container that had nothing to paint.
    if (!CControlUI::DoPaint(hDC, rcPaint, stopControl))
        return false;
    RECT visible{};
    if (!IntersectRect(&visible, rcPaint, m_rcItem))
        return true;
    const RECT inner = InnerRect();
    for (CControlUI* item : m_items) {
        if (!item->IsVisible())
            continue;
        const RECT box = item->IsFloat() ? m_rcItem : inner;
        RECT area{};
        // The area only decides whether the child is worth painting; the child works out its own
        // part from visible.
        if (!IntersectRect(&area, visible, box) || !IntersectRect(&area, area, item->GetPos()))
            continue;
        const CRenderClip clip(hDC, box);
        if (!item->DoPaint(hDC, visible, stopControl))
            return false;
    }
    // Comes after the children so that it lies on top of them.
    PaintScrollBar(hDC);
    return true;
}

void CContainerUI::PaintScrollBar(HDC hDC)
{
    if (m_scrollRange <= 0)
        return;
    const RECT box = DeflateRect(m_rcItem, m_rcInset);
    const RECT track{box.right - kScrollBarWidth, box.top, box.right, box.bottom};
    const long height = RectHeight(track);
    // The thumb has the share of the track that the box has of the content, but at least 20. With
    // a height of 200 and a range of 200 it is 200 * 200 / 400 = 100; at position 100 it starts
    // (200 - 100) * 100 / 200 = 50 below the track's top. The check for a range of 0 above also
    // guards the division.
    const long thumb = std::max(20L, height * height / (height + m_scrollRange));
    const long top = track.top + (height - thumb) * m_scrollPos / m_scrollRange;
    CRenderEngine::DrawColor(hDC, track, kScrollTrackColor);
    CRenderEngine::DrawRoundColor(hDC, RECT{track.left + 1, top, track.right - 1, top + thumb}, 6, 6,
                                  kScrollThumbColor);
}

}  // namespace duikit
