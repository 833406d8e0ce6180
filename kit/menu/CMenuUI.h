#pragma once

#include "UIEvents.h"
#include "controls/CListUI.h"

#include <vector>

namespace duikit {

class CDuiMenu;
class CMenuElementUI;
class CMenuWnd;

// One menu of a menu layout ("Menu"), shown in a window of its own. It keeps
// its current item (the one hovered or reached by the keys) and the sub-menu
// it has open. Destroying the menu destroys its window.
class CMenuUI : public CListUI, public INotifyUI {
public:
    CMenuUI();
    ~CMenuUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;

    // How an item looks while it is the current one; nothing here.
    virtual void HighlightItem(CMenuElementUI* item);
    virtual void UnhighlightItem(CMenuElementUI* item);

    bool IsMajor() const { return m_major; }
    CMenuWnd* GetMenuWnd() const { return m_wnd; }
    HWND GetMenuHwnd() const;
    CDuiMenu* GetPopup() const { return m_popup; }
    void SetPopup(CDuiMenu* popup) { m_popup = popup; }
    CMenuUI* GetParentMenu() const { return m_parentMenu; }
    void SetParentMenu(CMenuUI* parent) { m_parentMenu = parent; }
    CMenuElementUI* GetCurrentItem() const { return m_current; }
    // The window size: the fixed size, else as wide as 120 pixels and as tall
    // as the rows.
    SIZE GetMenuSize() const;
    std::vector<CMenuElementUI*> GetMenuItems() const;

    // The item becomes the current one and is highlighted (when enabled).
    void SelectMenuItem(CMenuElementUI* item);
    // The item becomes the current one; its sub-menu opens, all others close.
    void ExpandItem(CMenuElementUI* item);
    // The mouse left the item: no current item any more.
    void ReleaseItem(CMenuElementUI* item);
    // The next (previous) enabled item after the current one, wrapping
    // around; nothing when no item is enabled.
    void SelectNextItem();
    void SelectPreviousItem();
    void SelectFirstItem();
    // Enter: open the current item's sub-menu at its first item, or choose it.
    void ActivateCurrent();
    // Left: close this sub-menu and go back to its parent.
    void CollapseIntoParent();
    // Right: open the current item's sub-menu at its first item.
    void ExpandCurrent();
    void ShowSubMenu(CMenuElementUI* item);
    void HideSubMenu(CMenuElementUI* item);

    // Items act in their own events; the menu only listens.
    void Notify(TNotifyUI&) override {}
    // Called by the window when it is gone.
    void OnWindowGone() { m_wnd = nullptr; }

private:
    void SelectStep(int step);

    bool m_major = false;
    bool m_subMenuOpen = false;
    CMenuUI* m_openChild = nullptr;
    CMenuWnd* m_wnd;
    CDuiMenu* m_popup = nullptr;
    CMenuElementUI* m_current = nullptr;
    CMenuUI* m_parentMenu = nullptr;
};

}  // namespace duikit
