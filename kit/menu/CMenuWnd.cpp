#include "CMenuWnd.h"

#include "CDuiMenu.h"
#include "CMenuUI.h"
#include "KitConstants.h"
#include "controls/CControlUI.h"
#include "detail/CHostWidget.h"

namespace duikit {

LRESULT CMenuWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_CREATE:
        // A tool-tip kind of window: placed exactly where asked, above the
        // rest, never decorated and never activated (not even by desktops
        // that activate every window they show).
        GetHostWidget()->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                        Qt::WindowDoesNotAcceptFocus);
        m_pm.Init(GetHWND());
        m_shadow.Create(GetHWND());
        m_shadow.SetImage(L"shadow.png", RECT{16, 16, 16, 16}, RECT{});
        return 0;
    case WM_DESTROY:
        // The controls outlive this window and its paint manager.
        if (CControlUI* root = m_pm.DetachRoot())
            root->SetManager(nullptr, nullptr, false);
        break;
    case WM_RBUTTONDOWN:
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(wParam);
        break;
    default:
        break;
    }
    LRESULT result = 0;
    if (m_pm.MessageHandler(uMsg, wParam, lParam, result))
        return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CMenuWnd::OnKeyDown(WPARAM key)
{
    if (!m_menu)
        return;
    switch (key) {
    case VK_RETURN:
        return m_menu->ActivateCurrent();
    case VK_LEFT:
        return m_menu->CollapseIntoParent();
    case VK_UP:
        return m_menu->SelectPreviousItem();
    case VK_DOWN:
        return m_menu->SelectNextItem();
    case VK_RIGHT:
        return m_menu->ExpandCurrent();
    case VK_ESCAPE:
        if (m_menu->GetPopup())
            m_menu->GetPopup()->Cancel();
        return;
    default:
        return;
    }
}

void CMenuWnd::OnFinalMessage(HWND)
{
    if (m_menu)
        m_menu->OnWindowGone();
    delete this;
}

}  // namespace duikit
