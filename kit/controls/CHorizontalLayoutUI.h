#pragma once

#include "CContainerUI.h"

namespace duikit {

// Lines children up left to right: fixed widths first, the rest share what is
// left. Children without a fixed height take the full height.
class CHorizontalLayoutUI : public CContainerUI {
public:
    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
};

}  // namespace duikit
