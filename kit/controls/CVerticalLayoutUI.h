#pragma once

#include "CContainerUI.h"

namespace duikit {

// Stacks children top to bottom: fixed heights first, the rest share what is
// left. Children without a fixed width take the full width.
class CVerticalLayoutUI : public CContainerUI {
public:
    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
};

}  // namespace duikit
