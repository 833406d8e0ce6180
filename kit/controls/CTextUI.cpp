/*
 * A label whose constructor replaces the inherited text style with word wrapping alone.
 */
#include "CTextUI.h"

namespace duikit {

CTextUI::CTextUI()
{
    m_textStyle = DT_WORDBREAK;
}

const wchar_t* CTextUI::GetClass() const
{
    return L"Text";
}

void* CTextUI::GetInterface(std::wstring_view name)
{
    return name == L"Text" ? this : CLabelUI::GetInterface(name);
}

}  // namespace duikit
