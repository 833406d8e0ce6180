/*
 * Repaints a menu row as it gains or loses the highlight. Both overrides go through Paint, which
 * sets the row's background, then looks up named children through the row's paint manager to
 * recolour the label and swap two pairs of pictures.
 */
#include "MenuUIEx.h"

#include "CMenuElementUI.h"
#include "CPaintManagerUI.h"
#include "controls/CLabelUI.h"

namespace duikit {

namespace {

CControlUI* Child(CMenuElementUI* item, std::wstring_view name)
{
    CPaintManagerUI* manager = item->GetManager();
    // A row without a manager finds no children, so Paint then changes only its background.
    return manager ? manager->FindSubControlByName(item, name) : nullptr;
}

void SwitchPair(CMenuElementUI* item, std::wstring_view normal, std::wstring_view hover, bool hovered)
{
    CControlUI* plain = Child(item, normal);
    CControlUI* lit = Child(item, hover);
    // Hiding one picture with no partner to take its place would leave a gap, so a lone picture
    // keeps its state.
    if (!plain || !lit)
        return;
    plain->SetVisible(!hovered);
    lit->SetVisible(hovered);
}

}  // namespace

MenuUIEx::MenuUIEx()
{
    // The items paint their own hover; the list's row colours stay out of the way.
    GetListInfo()->dwHotBkColor = 0;
    GetListInfo()->dwSelectedBkColor = 0;
}

const wchar_t* MenuUIEx::GetClass() const
{
    return L"MenuEx";
}

void* MenuUIEx::GetInterface(std::wstring_view name)
{
    if (name == L"MenuEx")
        return this;
    return CMenuUI::GetInterface(name);
}

void MenuUIEx::HighlightItem(CMenuElementUI* item)
{
    Paint(item, true);
}

void MenuUIEx::UnhighlightItem(CMenuElementUI* item)
{
    Paint(item, false);
}

void MenuUIEx::Paint(CMenuElementUI* item, bool hover)
{
    if (!item || !item->IsEnabled())
        return;
    item->SetBkColor(hover ? kHoverBkColor : kNormalBkColor);
    CControlUI* text = Child(item, L"menu_label");
    // Null when the child is missing or does not answer to "Label"; the text colour is then left
    // alone.
    if (auto* label = text ? static_cast<CLabelUI*>(text->GetInterface(L"Label")) : nullptr)
        label->SetTextColor(hover ? kHoverTextColor : kNormalTextColor);
    SwitchPair(item, L"ico", L"ico_hover", hover);
    SwitchPair(item, L"extend", L"extend_hover", hover);
}

}  // namespace duikit
