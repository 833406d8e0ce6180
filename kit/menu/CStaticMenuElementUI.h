#pragma once

#include "controls/CListContainerElementUI.h"

namespace duikit {

// A menu row that cannot be chosen ("StaticMenuItem"): a title or a separator.
class CStaticMenuElementUI : public CListContainerElementUI {
public:
    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;
    void DoEvent(TEventUI& event) override;
};

}  // namespace duikit
