/*
 * Names the option control as a check box; behaviour comes from COptionUI.
 */
#include "CCheckBoxUI.h"

namespace duikit {

const wchar_t* CCheckBoxUI::GetClass() const
{
    return L"CheckBox";
}

void* CCheckBoxUI::GetInterface(std::wstring_view name)
{
    return name == L"CheckBox" ? this : COptionUI::GetInterface(name);
}

}  // namespace duikit
