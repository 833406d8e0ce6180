#pragma once

#include "CControlUI.h"

#include <vector>

namespace duikit {

// The sizes of the children of a stacking layout along its main axis: fixed
// sizes as given (within min and max), the rest share what is left.
struct LinearLayout {
    struct Slot {
        CControlUI* control;
        long extent;  // along the main axis
    };
    std::vector<Slot> slots;
    long contentExtent = 0;  // paddings and gaps included
};

// vertical: heights in a box of boxExtent pixels; else widths.
LinearLayout MeasureLinear(const std::vector<CControlUI*>& items, SIZE available, long boxExtent, int childPadding,
                           bool vertical);
// The cross-axis extent of a child within crossExtent (paddings removed).
long CrossExtent(CControlUI* control, SIZE estimated, long crossExtent, bool vertical);

}  // namespace duikit
