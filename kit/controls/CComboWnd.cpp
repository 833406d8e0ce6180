/*
 * Shows a combo's entries in a pop-up window of its own. Open works out the place and creates the
 * window, WM_CREATE gives its paint manager a list of copied rows, and a click on a row comes back
 * through Notify as a selection in the combo. OnFinalMessage tells the owner, unless Abandon has
 * cleared it, and deletes the object.
 */
#include "CComboWnd.h"

#include "CComboUI.h"
#include "CListLabelElementUI.h"
#include "CListUI.h"
#include "KitGeometry.h"
#include "WindowApi.h"
#include "detail/CHostWidget.h"

namespace duikit {

namespace {
constexpr long kRowHeight = 24;
}

CComboWnd::CComboWnd(CComboUI* owner) : m_owner(owner) {}

bool CComboWnd::Open()
{
    CPaintManagerUI* ownerManager = m_owner->GetManager();
    const HWND ownerWindow = ownerManager->GetPaintWindow();
    const RECT combo = m_owner->GetPos();
    POINT topLeft{combo.left, combo.bottom};
    ClientToScreen(ownerWindow, &topLeft);
    const SIZE box = m_owner->GetDropBoxSize();
    const long width = box.cx > 0 ? box.cx : RectWidth(combo);
    // The 2 extra pixels make up for the list's inset of 1 above and below: 5 entries need 5 * 24
    // + 2 = 122, unless the drop box height is smaller.
    const long height = std::min(box.cy, kRowHeight * m_owner->GetCount() + 2);
    if (!Create(ownerWindow, L"", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, topLeft.x, topLeft.y, width, height))
        return false;
    // A Qt pop-up closes itself on a click elsewhere and takes the keyboard.
    GetHostWidget()->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    // Changing the flags of a Qt widget hides it, so geometry and showing come after.
    GetHostWidget()->setGeometry(topLeft.x, topLeft.y, width, height);
    ShowWindow(true, true);
    return true;
}

void CComboWnd::Abandon()
{
    // Cleared first, so that OnFinalMessage does not call the combo.
    m_owner = nullptr;
    DestroyWindow(GetHWND());
}

CControlUI* CComboWnd::BuildList()
{
    auto* list = new CListUI;
    *list->GetListInfo() = *m_owner->GetListInfo();
    list->SetBkColor(0xFFFFFFFF);
    list->SetBorderSize(1);
    list->SetBorderColor(0xFFB0B8C4);
    list->SetInset(RECT{1, 1, 1, 1});
    for (int i = 0; i < m_owner->GetCount(); ++i) {
        auto* row = new CListLabelElementUI;
        row->SetText(m_owner->GetItemAt(i)->GetText());
        row->SetFixedHeight(kRowHeight);
        list->Add(row);
    }
    list->SelectItem(m_owner->GetCurSel(), false, false);
    return list;
}

void CComboWnd::Notify(TNotifyUI& msg)
{
    if (msg.sType != L"itemclick" || !m_owner)
        return;
    // Rows were added in the combo's order, so a row's index is also the entry's index.
    auto* row = static_cast<IListItemUI*>(msg.pSender->GetInterface(L"ListItem"));
    if (row)
        m_owner->SelectItem(row->GetIndex(), false, true);
    Close(IDOK);
}

LRESULT CComboWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_CREATE) {
        m_pm.Init(GetHWND());
        m_pm.AttachDialog(BuildList());
        m_pm.AddNotifier(this);
        return 0;
    }
    if (uMsg == WM_KEYDOWN && wParam == VK_ESCAPE) {
        Close(IDCANCEL);
        return 0;
    }
    LRESULT result = 0;
    if (m_pm.MessageHandler(uMsg, wParam, lParam, result))
        return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CComboWnd::OnFinalMessage(HWND)
{
    if (m_owner)
        m_owner->DropClosed();
    // Must stay last; the object has to come from new.
    delete this;
}

}  // namespace duikit
