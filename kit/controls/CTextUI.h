#pragma once

#include "CLabelUI.h"

namespace duikit {

// A label whose text wraps over several lines from the top.
class CTextUI : public CLabelUI {
public:
    CTextUI();
    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;
};

}  // namespace duikit
