/*
 * Supplies the header strip of a list and its column titles, which are centred labels laid out
 * from left to right.
 */
#include "CListHeaderUI.h"

namespace duikit {

namespace {
constexpr long kDefaultHeaderHeight = 24;
}

const wchar_t* CListHeaderUI::GetClass() const
{
    return L"ListHeader";
}

void* CListHeaderUI::GetInterface(std::wstring_view name)
{
    return name == L"ListHeader" ? this : CHorizontalLayoutUI::GetInterface(name);
}

SIZE CListHeaderUI::EstimateSize(SIZE)
{
    // A fixed height of 0 or less counts as not set and gives 24; a fixed height of 30 is used as
    // it is.
    return SIZE{m_fixedSize.cx, m_fixedSize.cy > 0 ? m_fixedSize.cy : kDefaultHeaderHeight};
}

CListHeaderItemUI::CListHeaderItemUI()
{
    m_textStyle = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
}

const wchar_t* CListHeaderItemUI::GetClass() const
{
    return L"ListHeaderItem";
}

void* CListHeaderItemUI::GetInterface(std::wstring_view name)
{
    return name == L"ListHeaderItem" ? this : CLabelUI::GetInterface(name);
}

}  // namespace duikit
