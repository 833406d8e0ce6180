/*
 * Adds the "MenuEx" tag and leaves the others to CDuiMenu.
 */
#include "CMenuEx.h"

#include "MenuUIEx.h"

namespace duikit {

CControlUI* CMenuEx::CreateControl(std::wstring_view className)
{
    if (className == L"MenuEx")
        return new MenuUIEx;
    return CDuiMenu::CreateControl(className);
}

}  // namespace duikit
