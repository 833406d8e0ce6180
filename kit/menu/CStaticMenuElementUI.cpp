#include "CStaticMenuElementUI.h"

namespace duikit {

const wchar_t* CStaticMenuElementUI::GetClass() const
{
    return L"StaticMenuItem";
}

void* CStaticMenuElementUI::GetInterface(std::wstring_view name)
{
    if (name == L"StaticMenuItem")
        return this;
    return CListContainerElementUI::GetInterface(name);
}

void CStaticMenuElementUI::DoEvent(TEventUI& event)
{
    // Neither hover nor selection: the row only shows what it holds.
    CHorizontalLayoutUI::DoEvent(event);
}

}  // namespace duikit
