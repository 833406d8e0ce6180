#include "CMenuTrackingLoop.h"

#include "CHostWidget.h"
#include "CKitApplication.h"
#include "CWindowTable.h"
#include "CWindowWnd.h"
#include "MessageApi.h"
#include "WindowApi.h"
#include "menu/CDuiMenu.h"
#include "menu/CMenuUI.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace duikit::detail {

namespace {
constexpr int kPollMs = 10;
}

CMenuTrackingLoop::CMenuTrackingLoop(CDuiMenu& menu) : m_menu(menu), m_heldAtStart(QGuiApplication::mouseButtons())
{
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, [this] { Poll(); });
}

bool CMenuTrackingLoop::Run()
{
    CKitApplication& app = CKitApplication::Instance();
    Poll();
    if (!m_stopped) {
        qApp->installEventFilter(this);
        m_poll.start();
        app.RunLoop(m_loop);
        m_poll.stop();
        qApp->removeEventFilter(this);
    }
    return m_menu.GetResultFlag();
}

void CMenuTrackingLoop::Stop()
{
    m_stopped = true;
    m_loop.exit();
}

void CMenuTrackingLoop::Poll()
{
    if (m_menu.GetResultFlag() || m_menu.IsCancelled() || !m_menu.IsBuilt())
        return Stop();
    const HWND owner = m_menu.GetOwnerWindow();
    if (!owner)
        return;
    if (!IsWindow(owner))
        return Stop();
    // A minimised or hidden owner cannot keep the foreground on every desktop
    // (some take it back at once), so only a shown owner can lose it.
    if (IsIconic(owner) || !IsWindowVisible(owner))
        return;
    // Activation arrives a loop turn after it was asked for, so the owner
    // counts as having lost the foreground only once it has had it. A menu
    // window in front (where the desktop activates every window it shows)
    // is still the owner's menu.
    const HWND foreground = GetForegroundWindow();
    if (foreground == owner || IsMenu(foreground))
        m_ownerWasForeground = true;
    else if (m_ownerWasForeground)
        Stop();
}

HWND CMenuTrackingLoop::WindowOf(QWidget* widget)
{
    auto* host = dynamic_cast<CHostWidget*>(widget->window());
    return host ? host->Handle() : nullptr;
}

bool CMenuTrackingLoop::IsMenu(HWND hwnd) const
{
    return m_menu.IsMenuWindow(hwnd);
}

bool CMenuTrackingLoop::ReaddressKey(HWND hwnd, QKeyEvent* event)
{
    CMenuUI* current = m_menu.IsKeyEvent() ? m_menu.GetCurrentMenu() : nullptr;
    const HWND target = current ? current->GetMenuHwnd() : nullptr;
    CWindowWnd* window = target && target != hwnd ? CWindowTable::Instance().Window(target) : nullptr;
    if (!window || !window->GetHostWidget())
        return false;
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                   static_cast<ushort>(event->count()));
    QApplication::sendEvent(window->GetHostWidget(), &copy);
    return true;
}

bool CMenuTrackingLoop::eventFilter(QObject* watched, QEvent* event)
{
    if (m_stopped || !watched->isWidgetType())
        return false;
    const HWND hwnd = WindowOf(static_cast<QWidget*>(watched));
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (IsMenu(hwnd))
            return false;
        m_menu.Destroy();
        Stop();
        return false;
    case QEvent::MouseButtonRelease: {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (m_heldAtStart & button) {
            m_heldAtStart &= ~button;
            return false;
        }
        if (!IsMenu(hwnd))
            Stop();
        return false;
    }
    case QEvent::ContextMenu:
        if (!IsMenu(hwnd))
            Stop();
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return ReaddressKey(hwnd, static_cast<QKeyEvent*>(event));
    case QEvent::MouseMove:
        return !IsMenu(hwnd);
    default:
        return false;
    }
}

}  // namespace duikit::detail
