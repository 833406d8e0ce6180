#pragma once

#include "controls/CContainerUI.h"

namespace duikit {

// The root of a menu layout ("MenuContainer"); its children are the menus.
// "interval" is the horizontal gap between a menu and its sub-menus,
// "keyevent" sends the keyboard to the menu being navigated.
class CMenuContainer : public CContainerUI {
public:
    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;

    long GetInterval() const { return m_interval; }
    bool IsKeyEvent() const { return m_keyEvent; }
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;

private:
    long m_interval = 0;
    bool m_keyEvent = false;
};

}  // namespace duikit
