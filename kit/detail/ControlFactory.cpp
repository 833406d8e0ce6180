#include "ControlFactory.h"

#include "controls/CButtonUI.h"
#include "controls/CCheckBoxUI.h"
#include "controls/CContainerUI.h"
#include "controls/CControlUI.h"
#include "controls/CHorizontalLayoutUI.h"
#include "controls/CLabelUI.h"
#include "controls/COptionUI.h"
#include "controls/CTabLayoutUI.h"
#include "controls/CTextUI.h"
#include "controls/CVerticalLayoutUI.h"

#include <functional>
#include <map>

namespace duikit::detail {

namespace {

template <class T>
CControlUI* Make()
{
    return new T;
}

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
    };
    return factories;
}

}  // namespace

CControlUI* CreateStandardControl(std::wstring_view tag)
{
    const auto& factories = Factories();
    const auto it = factories.find(tag);
    return it == factories.end() ? nullptr : it->second();
}

}  // namespace duikit::detail
