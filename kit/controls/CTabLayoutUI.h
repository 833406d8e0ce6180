#pragma once

#include "CContainerUI.h"

namespace duikit {

// Pages on top of each other; only the selected one is visible. Selecting a
// page raises "tabselect" (wParam new index, lParam old index).
class CTabLayoutUI : public CContainerUI {
public:
    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;

    int GetCurSel() const { return m_curSel; }
    // False for an index outside the pages.
    bool SelectItem(int index);
    bool SelectItem(CControlUI* page);

    bool AddAt(CControlUI* control, int index) override;
    bool RemoveAt(int index, bool doNotDestroy = false) override;
    void RemoveAll() override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;

private:
    void ShowOnly(int index);

    int m_curSel = -1;
    int m_initialSel = 0;
};

}  // namespace duikit
