/*
 * Makes a label behave as a one-line list row. Clicks, hover and background come from the shared
 * row state, and while the row has an owner, its font, text padding and style come from the
 * owner's list info, so all such rows of a list look alike.
 */
#include "CListLabelElementUI.h"

#include "CRenderEngine.h"
#include "KitGeometry.h"

namespace duikit {

namespace {
constexpr long kDefaultRowHeight = 24;
}

const wchar_t* CListLabelElementUI::GetClass() const
{
    return L"ListLabelElement";
}

void* CListLabelElementUI::GetInterface(std::wstring_view name)
{
    if (name == L"ListItem")
        return static_cast<IListItemUI*>(this);
    if (name == L"ListLabelElement")
        return this;
    return CLabelUI::GetInterface(name);
}

SIZE CListLabelElementUI::EstimateSize(SIZE)
{
    return SIZE{m_fixedSize.cx, m_fixedSize.cy > 0 ? m_fixedSize.cy : kDefaultRowHeight};
}

void CListLabelElementUI::Select(bool selected)
{
    if (m_state.selected == selected)
        return;
    m_state.selected = selected;
    Invalidate();
}

void CListLabelElementUI::DoEvent(TEventUI& event)
{
    if (!m_state.HandleEvent(*this, event))
        CLabelUI::DoEvent(event);
}

void CListLabelElementUI::PaintBkColor(HDC hDC)
{
    CLabelUI::PaintBkColor(hDC);
    m_state.PaintBackground(hDC, m_rcItem);
}

void CListLabelElementUI::PaintText(HDC hDC)
{
    // Without an owner there is no list info to read, so the row paints as a plain label.
    if (!m_state.owner)
        return CLabelUI::PaintText(hDC);
    const TListInfoUI& info = *m_state.owner->GetListInfo();
    RECT rc = DeflateRect(m_rcItem, info.rcTextPadding);
    // A text colour set on the row itself overrides the list's colours, even while the row is
    // selected or hovered.
    CRenderEngine::DrawText(hDC, m_pManager, rc, m_text, m_textColor ? m_textColor : m_state.TextColor(), info.nFont,
                            info.uTextStyle);
}

}  // namespace duikit
