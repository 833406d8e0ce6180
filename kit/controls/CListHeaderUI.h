#pragma once

#include "CHorizontalLayoutUI.h"
#include "CLabelUI.h"

namespace duikit {

// The column titles above a list's rows.
class CListHeaderUI : public CHorizontalLayoutUI {
public:
    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;
    // 24 pixels high unless the layout says otherwise.
    SIZE EstimateSize(SIZE available) override;
};

// One column title.
class CListHeaderItemUI : public CLabelUI {
public:
    CListHeaderItemUI();
    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;
};

}  // namespace duikit
