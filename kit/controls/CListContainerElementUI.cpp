/*
 * Makes a horizontal layout behave as a list row. Events go to the shared row state first and
 * reach the layout only when that state declines them.
 */
#include "CListContainerElementUI.h"

namespace duikit {

const wchar_t* CListContainerElementUI::GetClass() const
{
    return L"ListContainerElement";
}

void* CListContainerElementUI::GetInterface(std::wstring_view name)
{
    // Callers cast the void pointer back to IListItemUI, so it must be converted to that base
    // here; the base may lie at a different address than the control.
    if (name == L"ListItem")
        return static_cast<IListItemUI*>(this);
    if (name == L"ListContainerElement")
        return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

void CListContainerElementUI::Select(bool selected)
{
    if (m_state.selected == selected)
        return;
    m_state.selected = selected;
    Invalidate();
}

void CListContainerElementUI::DoEvent(TEventUI& event)
{
    if (!m_state.HandleEvent(*this, event))
        CHorizontalLayoutUI::DoEvent(event);
}

void CListContainerElementUI::PaintBkColor(HDC hDC)
{
    CHorizontalLayoutUI::PaintBkColor(hDC);
    m_state.PaintBackground(hDC, m_rcItem);
}

}  // namespace duikit
