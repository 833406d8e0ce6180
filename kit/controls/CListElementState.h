#pragma once

#include "CControlUI.h"
#include "IListUI.h"

namespace duikit {

// What every row of a list keeps and does alike: its index, owner, selection
// and hover, the "itemclick"/"itemactivate" notifications and its background.
class CListElementState {
public:
    int index = -1;
    IListOwnerUI* owner = nullptr;
    bool selected = false;
    bool hot = false;

    // True when the event was a row event and is done with.
    bool HandleEvent(CControlUI& row, TEventUI& event);
    void PaintBackground(HDC hDC, const RECT& rc) const;
    DWORD TextColor() const;
};

}  // namespace duikit
