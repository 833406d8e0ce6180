/*
 * Stores the two settings that apply to a whole pop-up and passes other attributes and interface
 * names on to CContainerUI.
 */
#include "CMenuContainer.h"

#include "AttributeParsing.h"

namespace duikit {

const wchar_t* CMenuContainer::GetClass() const
{
    return L"MenuContainer";
}

void* CMenuContainer::GetInterface(std::wstring_view name)
{
    if (name == L"MenuContainer")
        return this;
    return CContainerUI::GetInterface(name);
}

void CMenuContainer::SetAttribute(std::wstring_view name, std::wstring_view value)
{
    if (name == L"interval")
        m_interval = ParseInt(value);
    else if (name == L"keyevent")
        m_keyEvent = value == L"true";
    else
        CContainerUI::SetAttribute(name, value);
}

}  // namespace duikit
