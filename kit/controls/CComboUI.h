#pragma once

#include "CContainerUI.h"
#include "IListUI.h"

namespace duikit {

class CComboWnd;

// A closed list: shows the selected entry and opens a drop-down of its
// entries (ListLabelElement children) when clicked. Choosing an entry, or
// SelectItem, raises "itemselect" (wParam new index, lParam old index).
class CComboUI : public CContainerUI, public IListOwnerUI {
public:
    CComboUI();
    ~CComboUI() override;
    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;
    UINT GetControlFlags() const override;

    bool AddAt(CControlUI* control, int index) override;
    bool RemoveAt(int index, bool doNotDestroy = false) override;
    void RemoveAll() override;
    CDuiString GetText() const override;

    int GetCurSel() const override { return m_curSel; }
    bool SelectItem(int index, bool takeFocus = false, bool triggerEvent = true) override;
    TListInfoUI* GetListInfo() override { return &m_info; }
    // Opens the drop-down (a window of its own); Activate does the same.
    bool Activate() override;
    // The open drop-down's window, or null.
    HWND GetDropWindow() const;
    SIZE GetDropBoxSize() const { return m_dropBox; }
    void DropClosed() { m_drop = nullptr; }

    void SetPos(RECT rc, bool needInvalidate = true) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    CControlUI* FindControl(FINDCONTROLPROC proc, void* data, UINT flags) override;
    bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) override;

private:
    void Reindex();

    int m_curSel = -1;
    int m_initialSel = -1;
    TListInfoUI m_info;
    CComboWnd* m_drop = nullptr;
    SIZE m_dropBox{0, 150};
    UINT m_state = 0;
    RECT m_rcTextPadding{4, 0, 20, 0};
    int m_font = -1;
    DWORD m_textColor = 0;
    CDuiString m_normalImage;
    CDuiString m_hotImage;
    CDuiString m_pushedImage;
    CDuiString m_arrowImage;
};

}  // namespace duikit
