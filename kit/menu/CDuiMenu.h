#pragma once

#include "CDialogBuilder.h"
#include "IDialogBuilderCallback.h"
#include "KitTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace duikit {

class CControlUI;
class CMenuContainer;
class CMenuUI;

// One pop-up of a menu layout: every menu of the layout ("Menu" under a
// "MenuContainer") gets a window of its own; the main ("major") menu is shown
// at a screen point, sub-menus open from their items ("extendmenu"), and a
// nested loop on the caller's thread runs until an item is chosen or the user
// leaves the menu (Escape, a click elsewhere, the owner losing the
// foreground). Then every menu window is destroyed. An object serves one
// pop-up. UI thread only.
class CDuiMenu : public IDialogBuilderCallback {
public:
    explicit CDuiMenu(std::wstring layout);
    ~CDuiMenu() override;
    CDuiMenu(const CDuiMenu&) = delete;
    CDuiMenu& operator=(const CDuiMenu&) = delete;

    CControlUI* CreateControl(std::wstring_view className) override;

    // Builds all menus of the layout and their windows; false when the layout
    // cannot be read or has no "MenuContainer" root.
    bool Load(std::wstring_view layout);
    // Shows the major menu at (x, y), tracks it and returns the chosen
    // command, or the default result command when the user left the menu
    // (or the layout has no major menu).
    CDuiString Popup(HWND owner, int x, int y);
    // The nested loop: 0 when an item was chosen, -1 when cancelled. The menus
    // are destroyed when it returns.
    int TrackMenu();
    // Deletes the menus and their windows.
    void Destroy();

    bool GetResultFlag() const { return m_resultSet; }
    void SetResultFlag(bool set) { m_resultSet = set; }
    void SetResultCommand(std::wstring_view command) { m_result = command; }
    // An item was chosen: its command is the result, which ends the loop.
    void Choose(std::wstring_view command);
    // The user left the menu (Escape): the loop ends with the default result.
    void Cancel() { m_cancelled = true; }
    bool IsCancelled() const { return m_cancelled; }

    bool IsBuilt() const { return m_built; }
    HWND GetOwnerWindow() const { return m_owner; }
    CMenuUI* GetMajorMenu() const { return m_major; }
    CMenuUI* GetCurrentMenu() const { return m_current; }
    void SetCurrentMenu(CMenuUI* menu) { m_current = menu; }
    // The menu of the layout with this name; null when there is none.
    CMenuUI* FindMenu(std::wstring_view name) const;
    std::vector<CMenuUI*> GetMenus() const;
    bool IsMenuWindow(HWND hwnd) const;
    long GetInterval() const;
    // Keys go to the current menu's window ("keyevent").
    bool IsKeyEvent() const;

private:
    void CreateMenuWindow(CMenuUI* menu);
    void LinkSubMenus(CMenuUI* menu);

    std::wstring m_layout;
    CDialogBuilder m_builder;
    HWND m_owner = nullptr;
    CMenuUI* m_major = nullptr;
    CMenuUI* m_current = nullptr;
    CMenuContainer* m_root = nullptr;
    bool m_built = false;
    bool m_resultSet = false;
    bool m_cancelled = false;
    CDuiString m_result;
};

}  // namespace duikit
