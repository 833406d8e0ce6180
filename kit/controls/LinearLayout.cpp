/*
 * Divides a stacking layout's main axis among its children in two passes. The first adds up fixed
 * sizes, paddings and gaps and counts the children that stretch; the second shares the remaining
 * room among those. CrossExtent settles the other axis for one child at a time.
 */
#include "LinearLayout.h"

#include <algorithm>

namespace duikit {

namespace {

long Along(SIZE size, bool vertical)
{
    return vertical ? size.cy : size.cx;
}

long ClampAlong(CControlUI* control, long extent, bool vertical)
{
    const long low = vertical ? control->GetMinHeight() : control->GetMinWidth();
    const long high = vertical ? control->GetMaxHeight() : control->GetMaxWidth();
    // A maximum below the minimum is raised to it, because std::clamp needs ordered bounds; the
    // minimum wins.
    return std::clamp(extent, low, std::max(low, high));
}

long PaddingAlong(CControlUI* control, bool vertical)
{
    const RECT pad = control->GetPadding();
    return vertical ? pad.top + pad.bottom : pad.left + pad.right;
}

}  // namespace

LinearLayout MeasureLinear(const std::vector<CControlUI*>& items, SIZE available, long boxExtent, int childPadding,
                           bool vertical)
{
    LinearLayout layout;
    long fixed = 0;
    int stretching = 0;
    for (CControlUI* item : items) {
        if (!item->IsVisible() || item->IsFloat())
            continue;
        const long wanted = Along(item->EstimateSize(available), vertical);
        const long extent = wanted > 0 ? ClampAlong(item, wanted, vertical) : 0;
        if (wanted <= 0)
            ++stretching;
        fixed += extent + PaddingAlong(item, vertical);
        if (!layout.slots.empty())
            fixed += childPadding;
        // An extent of -1 marks a child that stretches, to be filled in once the fixed total is
        // known.
        layout.slots.push_back({item, wanted > 0 ? extent : -1});
    }
    // In a box of 300 with one child of 50, two stretching ones and gaps of 5, fixed is 60 and
    // each share is 120. Overfull boxes give a share of 0.
    const long share = stretching ? std::max(0L, boxExtent - fixed) / stretching : 0;
    layout.contentExtent = fixed;
    for (auto& slot : layout.slots) {
        if (slot.extent >= 0)
            continue;
        slot.extent = ClampAlong(slot.control, share, vertical);
        // Minimum sizes can lift the total above the box, and this is the figure a layout scrolls
        // by.
        layout.contentExtent += slot.extent;
    }
    return layout;
}

long CrossExtent(CControlUI* control, SIZE estimated, long crossExtent, bool vertical)
{
    const RECT pad = control->GetPadding();
    const long room = crossExtent - (vertical ? pad.left + pad.right : pad.top + pad.bottom);
    const long wanted = vertical ? estimated.cx : estimated.cy;
    // A wanted size is cut to the room; a size of 0 or less fills it.
    return wanted > 0 ? std::min(wanted, std::max(0L, room)) : std::max(0L, room);
}

}  // namespace duikit
