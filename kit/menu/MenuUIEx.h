#pragma once

#include "CMenuUI.h"

namespace duikit {

// A menu ("MenuEx") whose current item turns blue with white text and swaps
// its icons: "ico" / "ico_hover" and "extend" / "extend_hover" (a pair only
// when both exist), "menu_label" for the text.
class MenuUIEx : public CMenuUI {
public:
    MenuUIEx();
    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;

    void HighlightItem(CMenuElementUI* item) override;
    void UnhighlightItem(CMenuElementUI* item) override;

    static constexpr DWORD kHoverBkColor = 0xFF67BBFF;
    static constexpr DWORD kHoverTextColor = 0xFFFFFFFF;
    static constexpr DWORD kNormalBkColor = 0x00FFFFFF;
    static constexpr DWORD kNormalTextColor = 0xFF000000;

private:
    void Paint(CMenuElementUI* item, bool hover);
};

}  // namespace duikit
