/*
 * Keeps the current item of one menu and opens and closes the sub-menus below it. Mouse events
 * arrive through SelectMenuItem and ExpandItem, while the stepping, activating and collapsing
 * methods move the selection without a pointer. Both ways end in ShowSubMenu and HideSubMenu,
 * which also tell the shared CDuiMenu which menu is current. The item's shown flag, m_openChild
 * and m_subMenuOpen describe the same open sub-menu and must change together.
 */
#include "CMenuUI.h"

#include "CDuiMenu.h"
#include "CMenuElementUI.h"
#include "CMenuWnd.h"
#include "KitConstants.h"
#include "KitGeometry.h"
#include "MenuPlacement.h"
#include "WindowApi.h"
#include "shell/DesktopQueries.h"

#include <algorithm>

namespace duikit {

namespace {

constexpr long kDefaultMenuWidth = 120;
constexpr long kDefaultRowHeight = 24;

bool IsSelectable(CMenuElementUI* item)
{
    return item->IsEnabled() && item->IsVisible();
}

}  // namespace

// Only the window object is made here; the real window comes later, when CDuiMenu calls Create on
// it.
CMenuUI::CMenuUI() : m_wnd(new CMenuWnd(this))
{
    CListUI::SetAttribute(L"header", L"hidden");
}

CMenuUI::~CMenuUI()
{
    CMenuWnd* wnd = m_wnd;
    // Cleared first, so GetMenuHwnd returns null while the window is being destroyed.
    m_wnd = nullptr;
    if (!wnd)
        return;
    // A created window deletes its object once it is destroyed.
    if (wnd->GetHWND())
        DestroyWindow(wnd->GetHWND());
    else
        delete wnd;
}

const wchar_t* CMenuUI::GetClass() const
{
    return L"Menu";
}

void* CMenuUI::GetInterface(std::wstring_view name)
{
    if (name == L"Menu")
        return this;
    return CListUI::GetInterface(name);
}

void CMenuUI::SetAttribute(std::wstring_view name, std::wstring_view value)
{
    if (name == L"major")
        m_major = value == L"true";
    else
        CListUI::SetAttribute(name, value);
}

// Does nothing here; a derived menu can override this pair to show the selection in its own way.
void CMenuUI::HighlightItem(CMenuElementUI*) {}

void CMenuUI::UnhighlightItem(CMenuElementUI*) {}

HWND CMenuUI::GetMenuHwnd() const
{
    return m_wnd ? m_wnd->GetHWND() : nullptr;
}

// Fixed sizes win; a missing height is summed from the insets and visible rows. With insets of 2
// above and below, one row of 30, one without a height and one hidden, the result is 2 + 2 + 30 +
// 24 = 58.
SIZE CMenuUI::GetMenuSize() const
{
    SIZE size{GetFixedWidth(), GetFixedHeight()};
    if (size.cx <= 0)
        size.cx = kDefaultMenuWidth;
    if (size.cy <= 0) {
        size.cy = GetInset().top + GetInset().bottom;
        for (int i = 0; i < GetCount(); ++i) {
            const CControlUI* row = GetItemAt(i);
            if (row->IsVisible())
                size.cy += row->GetFixedHeight() > 0 ? row->GetFixedHeight() : kDefaultRowHeight;
        }
    }
    return size;
}

std::vector<CMenuElementUI*> CMenuUI::GetMenuItems() const
{
    std::vector<CMenuElementUI*> items;
    for (int i = 0; i < GetCount(); ++i)
        if (auto* item = static_cast<CMenuElementUI*>(GetItemAt(i)->GetInterface(L"MenuItem")))
            items.push_back(item);
    return items;
}

void CMenuUI::SelectMenuItem(CMenuElementUI* item)
{
    // A disabled item becomes current too, but the highlights stay as they were.
    m_current = item;
    if (!item || !item->IsEnabled())
        return;
    HighlightItem(item);
    for (CMenuElementUI* other : GetMenuItems())
        if (other != item)
            UnhighlightItem(other);
}

void CMenuUI::ExpandItem(CMenuElementUI* item)
{
    // Siblings are closed before the new sub-menu opens, because HideSubMenu makes this menu
    // current again and would otherwise undo the change made by ShowSubMenu.
    for (CMenuElementUI* other : GetMenuItems())
        if (other != item)
            HideSubMenu(other);
    m_current = item;
    if (item && item->HasSubMenu()) {
        if (!item->IsSubMenuShown())
            ShowSubMenu(item);
        m_subMenuOpen = true;
        m_openChild = item->GetSubMenu();
    } else {
        m_subMenuOpen = false;
        m_openChild = nullptr;
    }
}

void CMenuUI::ReleaseItem(CMenuElementUI* item)
{
    UnhighlightItem(item);
    if (m_current == item)
        m_current = nullptr;
}

// Walks from the current item in the given direction, wraps around and stops at the first item
// that is enabled and visible. If there is none, the selection stays; an empty menu skips the loop
// and so never divides by zero.
void CMenuUI::SelectStep(int step)
{
    const std::vector<CMenuElementUI*> items = GetMenuItems();
    const int count = static_cast<int>(items.size());
    const auto found = std::find(items.begin(), items.end(), m_current);
    // Without a current item the walk starts just outside the list, so stepping down tries index 0
    // first and stepping up the last one.
    const int start = found != items.end() ? static_cast<int>(found - items.begin()) : (step > 0 ? -1 : count);
    for (int i = 1; i <= count; ++i) {
        // Adding count makes a negative remainder valid: from index 0 of 4, one step up gives -1,
        // then 3.
        const int index = ((start + step * i) % count + count) % count;
        if (IsSelectable(items[index]))
            return SelectMenuItem(items[index]);
    }
}

void CMenuUI::SelectNextItem()
{
    SelectStep(1);
}

void CMenuUI::SelectPreviousItem()
{
    SelectStep(-1);
}

void CMenuUI::SelectFirstItem()
{
    // Forgetting the current item makes the search begin at the top.
    m_current = nullptr;
    SelectStep(1);
}

// A plain item is chosen, which ends the pop-up; an item with a sub-menu opens it and selects its
// first usable row.
void CMenuUI::ActivateCurrent()
{
    if (!m_current || !m_current->IsEnabled())
        return;
    if (!m_current->HasSubMenu()) {
        if (m_popup)
            m_popup->Choose(m_current->GetCommand());
        return;
    }
    ExpandItem(m_current);
    m_current->GetSubMenu()->SelectFirstItem();
}

// Unlike ActivateCurrent, this never chooses a command: on an item without a sub-menu it just
// closes those of the siblings.
void CMenuUI::ExpandCurrent()
{
    if (!m_current || !m_current->IsEnabled())
        return;
    ExpandItem(m_current);
    if (m_subMenuOpen && m_openChild)
        m_openChild->SelectFirstItem();
}

void CMenuUI::CollapseIntoParent()
{
    if (m_major || !m_parentMenu)
        return;
    // Several items may name the same sub-menu; HideSubMenu ignores those that do not show it.
    for (CMenuElementUI* item : m_parentMenu->GetMenuItems())
        if (item->GetSubMenu() == this)
            m_parentMenu->HideSubMenu(item);
}

void CMenuUI::ShowSubMenu(CMenuElementUI* item)
{
    CMenuUI* sub = item ? item->GetSubMenu() : nullptr;
    const HWND parent = GetMenuHwnd();
    if (!sub || !m_popup || !parent || !sub->GetMenuHwnd())
        return;
    const RECT row = item->GetPos();
    const long interval = m_popup->GetInterval();
    // The sub-menu starts at the row's top right corner plus the gap, converted to screen
    // coordinates because windows are placed there.
    POINT anchor{row.right + interval, row.top};
    ClientToScreen(parent, &anchor);
    const SIZE size = sub->GetMenuSize();
    const long x = PlaceSubMenuX(anchor.x, RectWidth(row), interval, size.cx, GetWorkArea(parent));
    // From here on the sub-menu counts as the pop-up's current menu, even if the mouse opened it.
    m_popup->SetCurrentMenu(sub);
    MoveWindow(sub->GetMenuHwnd(), x, anchor.y, size.cx, size.cy);
    ShowWindow(sub->GetMenuHwnd(), SW_SHOWNOACTIVATE);
    item->SetSubMenuShown(true);
}

void CMenuUI::HideSubMenu(CMenuElementUI* item)
{
    if (!item || !item->IsSubMenuShown())
        return;
    CMenuUI* sub = item->GetSubMenu();
    // Deeper sub-menus close first, so the current menu moves up level by level and ends at the
    // parent of the outermost one closed.
    if (CMenuElementUI* inner = sub->m_current; inner && inner->IsSubMenuShown())
        sub->HideSubMenu(inner);
    // A major menu used as a sub-menu keeps its window visible; only the bookkeeping below is
    // reset.
    if (!sub->IsMajor()) {
        if (m_popup)
            m_popup->SetCurrentMenu(sub->GetParentMenu());
        ShowWindow(sub->GetMenuHwnd(), SW_HIDE);
    }
    item->SetSubMenuShown(false);
    if (sub->m_current)
        sub->UnhighlightItem(sub->m_current);
    // The next opening starts without a leftover selection.
    sub->m_current = nullptr;
    if (m_openChild == sub) {
        m_openChild = nullptr;
        m_subMenuOpen = false;
    }
}

}  // namespace duikit
