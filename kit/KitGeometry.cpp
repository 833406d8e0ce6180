/*
 * Computes new rectangles from old ones without keeping any state.
 */
#include "KitGeometry.h"

#include <algorithm>

namespace duikit {

bool IntersectRect(RECT* out, const RECT& a, const RECT& b)
{
    // r is complete before *out is written, so out may point to a or b.
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    const bool overlap = !IsRectEmpty(r);
    *out = overlap ? r : RECT{};
    return overlap;
}

RECT UnionRect(const RECT& a, const RECT& b)
{
    // An empty rectangle is left out, or a default one at 0,0 would stretch the union to the
    // origin.
    if (IsRectEmpty(a))
        return b;
    if (IsRectEmpty(b))
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

RECT OffsetRect(RECT rc, long dx, long dy)
{
    return {rc.left + dx, rc.top + dy, rc.right + dx, rc.bottom + dy};
}

RECT DeflateRect(const RECT& rc, const RECT& inset)
{
    return {rc.left + inset.left, rc.top + inset.top, rc.right - inset.right, rc.bottom - inset.bottom};
}

}  // namespace duikit
