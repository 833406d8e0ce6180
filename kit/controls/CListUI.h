#pragma once

#include "CListHeaderUI.h"
#include "CVerticalLayoutUI.h"
#include "IListUI.h"

namespace duikit {

// Rows under an optional header, scrolling vertically. The container
// operations (Add, AddAt, Remove, GetItemAt, GetCount, ...) work on the rows;
// a ListHeader or ListHeaderItem added goes to the header. Selecting a row
// raises "itemselect" (wParam new index, lParam old index).
class CListUI : public CVerticalLayoutUI, public IListOwnerUI {
public:
    CListUI();
    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;

    CListHeaderUI* GetHeader() const { return m_header; }
    CContainerUI* GetList() const { return m_body; }

    CControlUI* GetItemAt(int index) const override;
    int GetItemIndex(CControlUI* control) const override;
    bool SetItemIndex(CControlUI* control, int index) override;
    int GetCount() const override;
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control, bool doNotDestroy = false) override;
    bool RemoveAt(int index, bool doNotDestroy = false) override;
    void RemoveAll() override;

    int GetCurSel() const override { return m_curSel; }
    bool SelectItem(int index, bool takeFocus = false, bool triggerEvent = true) override;
    TListInfoUI* GetListInfo() override { return &m_info; }
    // Scrolls the rows so that the row at index is in view.
    void EnsureVisible(int index);

    void SetAttribute(std::wstring_view name, std::wstring_view value) override;

private:
    bool AddToHeader(CControlUI* control);
    void Reindex(int from);

    CListHeaderUI* m_header;
    CVerticalLayoutUI* m_body;
    int m_curSel = -1;
    bool m_headerHidden = false;
    TListInfoUI m_info;
};

}  // namespace duikit
