/*
 * Places the children of a container side by side inside its inset rectangle. SetPos stores the
 * new rectangle first, has MeasureLinear share out the width, then walks the resulting slots from
 * left to right and positions visible floating children last, outside that flow.
 */
#include "CHorizontalLayoutUI.h"

#include "KitGeometry.h"
#include "LinearLayout.h"

namespace duikit {

const wchar_t* CHorizontalLayoutUI::GetClass() const
{
    return L"HorizontalLayout";
}

void* CHorizontalLayoutUI::GetInterface(std::wstring_view name)
{
    return name == L"HorizontalLayout" ? this : CContainerUI::GetInterface(name);
}

void CHorizontalLayoutUI::SetPos(RECT rc, bool needInvalidate)
{
    CControlUI::SetPos(rc, needInvalidate);
    const RECT inner = DeflateRect(m_rcItem, m_rcInset);
    const LinearLayout layout =
        MeasureLinear(m_items, SIZE{RectWidth(inner), RectHeight(inner)}, RectWidth(inner), m_childPadding, false);
    long x = inner.left;
    for (const auto& slot : layout.slots) {
        const RECT pad = slot.control->GetPadding();
        const SIZE estimated = slot.control->EstimateSize(SIZE{RectWidth(inner), RectHeight(inner)});
        const long height = CrossExtent(slot.control, estimated, RectHeight(inner), false);
        const long top = inner.top + pad.top;
        slot.control->SetPos(RECT{x + pad.left, top, x + pad.left + slot.extent, top + height}, false);
        // With x at 10, paddings of 2 and 3, an extent of 50 and a child padding of 5, the child
        // spans 12 to 62 and the next slot starts at 70.
        x += pad.left + slot.extent + pad.right + m_childPadding;
    }
    for (CControlUI* item : m_items)
        if (item->IsVisible() && item->IsFloat())
            SetFloatPos(item);
}

}  // namespace duikit
