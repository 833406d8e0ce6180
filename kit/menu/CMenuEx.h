#pragma once

#include "CDuiMenu.h"

namespace duikit {

// A pop-up menu whose layout may also use "MenuEx" (MenuUIEx: hover colours
// and icon switching).
class CMenuEx : public CDuiMenu {
public:
    using CDuiMenu::CDuiMenu;
    CControlUI* CreateControl(std::wstring_view className) override;
};

}  // namespace duikit
