#pragma once

#include "KitTypes.h"

// Where a menu window goes so that it stays inside the work area of its screen.
namespace duikit {

// The top-left corner of a menu of size opened at the point pt: pulled left
// from the right edge, and opened above the point when it would pass the
// bottom edge (or put against the bottom edge when above does not fit).
POINT PlacePopupMenu(POINT pt, SIZE menu, const RECT& work);

// The left edge of a sub-menu anchored at anchorX (the parent item's right
// edge plus interval, on screen): it opens to the left of the parent item when
// it would pass the right edge. There is no vertical adjustment.
long PlaceSubMenuX(long anchorX, long itemWidth, long interval, long subMenuWidth, const RECT& work);

}  // namespace duikit
