/*
 * Pure arithmetic on screen coordinates that shifts a menu's corner when the menu would pass the
 * work area's right or bottom edge.
 */
#include "MenuPlacement.h"

namespace duikit {

POINT PlacePopupMenu(POINT pt, SIZE menu, const RECT& work)
{
    POINT at = pt;
    if (at.x + menu.cx > work.right)
        at.x = work.right - menu.cx;
    if (at.y + menu.cy > work.bottom) {
        at.y -= menu.cy;
        if (at.y < work.top)
            at.y = work.bottom - menu.cy;
    }
    return at;
}

long PlaceSubMenuX(long anchorX, long itemWidth, long interval, long subMenuWidth, const RECT& work)
{
    if (anchorX + subMenuWidth <= work.right)
        return anchorX;
    // Item at 100 to 200, interval 4, width 80: 204 becomes 16, so the sub-menu ends at 96.
    return anchorX - (2 * interval + itemWidth + subMenuWidth);
}

}  // namespace duikit
