/*
 * Builds the kit's own controls from their layout tags through a table of function pointers.
 * CreateStandardControl looks the tag up and calls the matching Make instance, so each call yields
 * a new object that the caller has to own. A tag outside the table gives null and creates nothing.
 */
#include "ControlFactory.h"

#include "controls/CButtonUI.h"
#include "controls/CCheckBoxUI.h"
#include "controls/CComboUI.h"
#include "controls/CContainerUI.h"
#include "controls/CControlUI.h"
#include "controls/CEditUI.h"
#include "controls/CHorizontalLayoutUI.h"
#include "controls/CLabelUI.h"
#include "controls/CListContainerElementUI.h"
#include "controls/CListHeaderUI.h"
#include "controls/CListLabelElementUI.h"
#include "controls/CListUI.h"
#include "controls/COptionUI.h"
#include "controls/CProgressUI.h"
#include "controls/CRichEditUI.h"
#include "controls/CSliderUI.h"
#include "controls/CTabLayoutUI.h"
#include "controls/CTextUI.h"
#include "controls/CVerticalLayoutUI.h"

#include <map>

namespace duikit::detail {

namespace {

// Gives each control class a plain function of one common signature, since a constructor's address
// cannot be taken for the table. T must derive from CControlUI and have a default constructor.
template <class T>
CControlUI* Make()
{
    return new T;
}

// The table is built on the first call and shared afterwards. Its keys are views, which is sound
// because string literals live as long as the program.
const std::map<std::wstring_view, CControlUI* (*)()>& Factories()
{
    static const std::map<std::wstring_view, CControlUI* (*)()> factories{
        {L"Control", &Make<CControlUI>},
        {L"Container", &Make<CContainerUI>},
        {L"VerticalLayout", &Make<CVerticalLayoutUI>},
        {L"HorizontalLayout", &Make<CHorizontalLayoutUI>},
        {L"TabLayout", &Make<CTabLayoutUI>},
        {L"Label", &Make<CLabelUI>},
        {L"Text", &Make<CTextUI>},
        {L"Button", &Make<CButtonUI>},
        {L"Option", &Make<COptionUI>},
        {L"CheckBox", &Make<CCheckBoxUI>},
        {L"Edit", &Make<CEditUI>},
        {L"Progress", &Make<CProgressUI>},
        {L"Slider", &Make<CSliderUI>},
        {L"List", &Make<CListUI>},
        {L"ListHeader", &Make<CListHeaderUI>},
        {L"ListHeaderItem", &Make<CListHeaderItemUI>},
        {L"ListContainerElement", &Make<CListContainerElementUI>},
        {L"ListLabelElement", &Make<CListLabelElementUI>},
        {L"Combo", &Make<CComboUI>},
        {L"RichEdit", &Make<CRichEditUI>},
    };
    return factories;
}

}  // namespace

CControlUI* CreateStandardControl(std::wstring_view tag)
{
    // The lookup compares exactly, so "button" does not find "Button".
    const auto& factories = Factories();
    const auto it = factories.find(tag);
    return it == factories.end() ? nullptr : it->second();
}

}  // namespace duikit::detail
