/*
 * Places children in a column: MeasureLinear settles the heights, then each slot is positioned
 * from the top down, shifted by the scroll position. Floating children take no slot and are placed
 * separately at the end.
 */
#include "CVerticalLayoutUI.h"

#include "KitGeometry.h"
#include "LinearLayout.h"

namespace duikit {

const wchar_t* CVerticalLayoutUI::GetClass() const
{
    return L"VerticalLayout";
}

void* CVerticalLayoutUI::GetInterface(std::wstring_view name)
{
    return name == L"VerticalLayout" ? this : CContainerUI::GetInterface(name);
}

void CVerticalLayoutUI::SetPos(RECT rc, bool needInvalidate)
{
    CControlUI::SetPos(rc, needInvalidate);
    const RECT box = DeflateRect(m_rcItem, m_rcInset);
    LinearLayout layout =
        MeasureLinear(m_items, SIZE{RectWidth(box), RectHeight(box)}, RectHeight(box), m_childPadding, true);
    // Has to come before the scroll position is read below, since the range depends on the content
    // height just measured.
    UpdateScrollRange(layout.contentExtent, RectHeight(box));
    const RECT inner = InnerRect();
    long y = inner.top - m_scrollPos;
    for (const auto& slot : layout.slots) {
        const RECT pad = slot.control->GetPadding();
        const SIZE estimated = slot.control->EstimateSize(SIZE{RectWidth(inner), RectHeight(inner)});
        const long width = CrossExtent(slot.control, estimated, RectWidth(inner), true);
        const long left = inner.left + pad.left;
        slot.control->SetPos(RECT{left, y + pad.top, left + width, y + pad.top + slot.extent}, false);
        // A top padding of 2, a height of 20, a bottom padding of 3 and a gap of 5 start the next
        // slot 30 lower.
        y += pad.top + slot.extent + pad.bottom + m_childPadding;
    }
    for (CControlUI* item : m_items)
        if (item->IsVisible() && item->IsFloat())
            SetFloatPos(item);
}

}  // namespace duikit
