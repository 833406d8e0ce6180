/*
 * Builds the menus of a layout, shows the major one and returns the chosen command. Load creates
 * the control tree through CreateControl, gives each menu a window and links items to sub-menus by
 * name. Popup then places the major menu and runs the tracking loop, which items influence through
 * Choose. Load must succeed before Popup, and the default result must be set before it too, since
 * Popup returns whatever m_result holds.
 */
#include "CDuiMenu.h"

#include "CMenuContainer.h"
#include "CMenuElementUI.h"
#include "CMenuUI.h"
#include "CMenuWnd.h"
#include "CStaticMenuElementUI.h"
#include "MenuPlacement.h"
#include "WindowApi.h"
#include "detail/CMenuTrackingLoop.h"
#include "shell/DesktopQueries.h"

namespace duikit {

CDuiMenu::CDuiMenu(std::wstring layout) : m_layout(std::move(layout)) {}

CDuiMenu::~CDuiMenu()
{
    Destroy();
}

CControlUI* CDuiMenu::CreateControl(std::wstring_view className)
{
    if (className == L"MenuContainer")
        return new CMenuContainer;
    if (className == L"Menu")
        return new CMenuUI;
    if (className == L"MenuItem")
        return new CMenuElementUI;
    if (className == L"StaticMenuItem")
        return new CStaticMenuElementUI;
    return nullptr;
}

// Any earlier menus go first, so a failed load leaves the object empty. If several menus are
// marked major, the last one in the layout wins.
bool CDuiMenu::Load(std::wstring_view layout)
{
    Destroy();
    m_layout = layout;
    CControlUI* built = m_builder.Create(layout, this);
    m_root = built ? static_cast<CMenuContainer*>(built->GetInterface(L"MenuContainer")) : nullptr;
    // A layout with another root is still a built control tree that nobody else holds, so it is
    // deleted here.
    if (!m_root) {
        delete built;
        return false;
    }
    for (CMenuUI* menu : GetMenus()) {
        CreateMenuWindow(menu);
        if (menu->IsMajor())
            m_major = menu;
        // Works for menus further down the layout too, because FindMenu searches the complete tree
        // and needs no windows.
        LinkSubMenus(menu);
    }
    m_built = true;
    return true;
}

void CDuiMenu::CreateMenuWindow(CMenuUI* menu)
{
    CMenuWnd* wnd = menu->GetMenuWnd();
    CPaintManagerUI& manager = wnd->GetPaintManager();
    m_builder.ApplyWindowSettings(&manager);
    // WS_EX_NOACTIVATE keeps the menu from taking activation from the owner. If creation fails,
    // the menu stays without a window and popup, which Popup and ShowSubMenu check for.
    if (!wnd->Create(nullptr, L"Menu", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE))
        return;
    manager.AttachDialog(menu);
    manager.AddNotifier(menu);
    menu->SetPopup(this);
}

void CDuiMenu::LinkSubMenus(CMenuUI* menu)
{
    for (CMenuElementUI* item : menu->GetMenuItems()) {
        if (item->GetSubMenuName().empty())
            continue;
        if (CMenuUI* sub = FindMenu(item->GetSubMenuName())) {
            item->SetSubMenu(sub);
            sub->SetParentMenu(menu);
        }
    }
}

CDuiString CDuiMenu::Popup(HWND owner, int x, int y)
{
    const HWND major = m_major ? m_major->GetMenuHwnd() : nullptr;
    if (!m_built || !major)
        return m_result;
    m_owner = owner;
    const SIZE size = m_major->GetMenuSize();
    const POINT at = PlacePopupMenu(POINT{x, y}, size, GetWorkArea(major));
    m_current = m_major;
    MoveWindow(major, at.x, at.y, size.cx, size.cy);
    ShowWindow(major, SW_SHOWNOACTIVATE);
    TrackMenu();
    m_owner = nullptr;
    m_major = nullptr;
    return m_result;
}

int CDuiMenu::TrackMenu()
{
    // The loop is a temporary, so it is gone before the menus are deleted. The result fields are
    // not touched by Destroy and can be read afterwards.
    detail::CMenuTrackingLoop(*this).Run();
    if (m_built)
        Destroy();
    return m_resultSet ? 0 : -1;
}

void CDuiMenu::Destroy()
{
    // The members are cleared before the delete, so a call that reaches this object while windows
    // are being destroyed finds no menus instead of half-deleted ones.
    CMenuContainer* root = m_root;
    m_root = nullptr;
    m_major = nullptr;
    m_current = nullptr;
    m_built = false;
    delete root;
}

void CDuiMenu::Choose(std::wstring_view command)
{
    m_result = command;
    m_resultSet = true;
}

// With duplicate names the first menu in layout order is found.
CMenuUI* CDuiMenu::FindMenu(std::wstring_view name) const
{
    for (CMenuUI* menu : GetMenus())
        if (menu->GetName() == name)
            return menu;
    return nullptr;
}

std::vector<CMenuUI*> CDuiMenu::GetMenus() const
{
    std::vector<CMenuUI*> menus;
    if (!m_root)
        return menus;
    // GetInterface returns a void pointer made from a CMenuUI, so the cast must name that same
    // type. Children that are not menus are skipped.
    for (int i = 0; i < m_root->GetCount(); ++i)
        if (auto* menu = static_cast<CMenuUI*>(m_root->GetItemAt(i)->GetInterface(L"Menu")))
            menus.push_back(menu);
    return menus;
}

bool CDuiMenu::IsMenuWindow(HWND hwnd) const
{
    // Needed because a menu without a window reports a null handle, which would otherwise match.
    if (!hwnd)
        return false;
    for (CMenuUI* menu : GetMenus())
        if (menu->GetMenuHwnd() == hwnd)
            return true;
    return false;
}

long CDuiMenu::GetInterval() const
{
    return m_root ? m_root->GetInterval() : 0;
}

bool CDuiMenu::IsKeyEvent() const
{
    return m_root && m_root->IsKeyEvent();
}

}  // namespace duikit
