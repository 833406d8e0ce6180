#pragma once

#include "controls/CListContainerElementUI.h"

namespace duikit {

class CMenuUI;

// A menu item ("MenuItem"). Hovering selects it and opens its sub-menu (named
// by "extendmenu"); releasing the left button on an item without a sub-menu
// chooses its "command", which ends the menu.
class CMenuElementUI : public CListContainerElementUI {
public:
    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;

    const CDuiString& GetCommand() const { return m_command; }
    const CDuiString& GetSubMenuName() const { return m_subMenuName; }
    CMenuUI* GetSubMenu() const { return m_subMenu; }
    void SetSubMenu(CMenuUI* menu) { m_subMenu = menu; }
    bool HasSubMenu() const { return m_subMenu != nullptr; }
    bool IsSubMenuShown() const { return m_subMenuShown; }
    void SetSubMenuShown(bool shown) { m_subMenuShown = shown; }
    // The menu whose row this is; null outside a menu.
    CMenuUI* GetOwnerMenu();

    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void DoEvent(TEventUI& event) override;
    bool Activate() override;

private:
    CDuiString m_command;
    CDuiString m_subMenuName;
    CMenuUI* m_subMenu = nullptr;
    bool m_subMenuShown = false;
};

}  // namespace duikit
