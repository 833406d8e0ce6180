/*
 * Holds the behaviour shared by the row classes, which pass their events here before their own
 * base class sees them. Mouse events update the hover flag, send notifications or ask the owner to
 * select the row. The painting methods then turn the selected and hot flags into colours from the
 * owner's list info.
 */
#include "CListElementState.h"

#include "CPaintManagerUI.h"
#include "CRenderEngine.h"

namespace duikit {

bool CListElementState::HandleEvent(CControlUI& row, TEventUI& event)
{
    // Reported as handled, so the row's base class doesn't act on the mouse either.
    if (!row.IsEnabled() && IsMouseEvent(event.Type))
        return true;
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
        if (row.GetManager())
            row.GetManager()->SendNotify(&row, L"itemclick");
        // The owner changes the selection, not the row, because it must also deselect the previous
        // one. This follows "itemclick", so a handler of that still sees the old selection.
        if (owner)
            owner->SelectItem(index, true);
        return true;
    case UIEVENT_DBLCLICK:
        if (row.GetManager())
            row.GetManager()->SendNotify(&row, L"itemactivate");
        return true;
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
        hot = event.Type == UIEVENT_MOUSEENTER;
        row.Invalidate();
        return true;
    case UIEVENT_BUTTONUP:
        return true;
    default:
        return false;
    }
}

void CListElementState::PaintBackground(HDC hDC, const RECT& rc) const
{
    if (!owner)
        return;
    const TListInfoUI& info = *owner->GetListInfo();
    // Selection wins over hover.
    const DWORD color = selected ? info.dwSelectedBkColor : hot ? info.dwHotBkColor : info.dwBkColor;
    CRenderEngine::DrawColor(hDC, rc, color);
    CRenderEngine::DrawColor(hDC, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom}, info.dwLineColor);
}

DWORD CListElementState::TextColor() const
{
    if (!owner)
        return 0xFF000000;
    const TListInfoUI& info = *owner->GetListInfo();
    return selected ? info.dwSelectedTextColor : hot ? info.dwHotTextColor : info.dwTextColor;
}

}  // namespace duikit
