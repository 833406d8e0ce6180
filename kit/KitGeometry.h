#pragma once

#include "KitTypes.h"

// Rectangle arithmetic shared by layout, hit testing and painting. Rectangles
// are half-open: right and bottom lie just outside.
namespace duikit {

inline long RectWidth(const RECT& rc)
{
    return rc.right - rc.left;
}
inline long RectHeight(const RECT& rc)
{
    return rc.bottom - rc.top;
}
inline bool IsRectEmpty(const RECT& rc)
{
    return rc.right <= rc.left || rc.bottom <= rc.top;
}
inline bool PtInRect(const RECT& rc, POINT pt)
{
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}
inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator==(const POINT& a, const POINT& b)
{
    return a.x == b.x && a.y == b.y;
}
inline bool operator==(const SIZE& a, const SIZE& b)
{
    return a.cx == b.cx && a.cy == b.cy;
}

// Writes the overlap of a and b to out; false (and an empty out) when they do not overlap.
bool IntersectRect(RECT* out, const RECT& a, const RECT& b);
RECT UnionRect(const RECT& a, const RECT& b);
RECT OffsetRect(RECT rc, long dx, long dy);
// Moves each edge inwards by the matching member of inset (negative grows).
RECT DeflateRect(const RECT& rc, const RECT& inset);

}  // namespace duikit
