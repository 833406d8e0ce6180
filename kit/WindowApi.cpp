/*
 * Carries out handle-based window calls on Qt widgets. A handle is looked up in the shared window
 * table to find its window, and from there the host widget that holds geometry, visibility, title,
 * style bits and timers; the lookup is repeated on each call, so no widget pointer is kept here.
 * DestroyWindow stops at the window object, and GetForegroundWindow runs the other way, from Qt's
 * active widget back to a handle. Raising goes through one helper, so its platform check covers
 * each path that changes the stacking order.
 */
#include "WindowApi.h"

#include "CWindowWnd.h"
#include "KitConstants.h"
#include "detail/CHostWidget.h"
#include "detail/CWindowTable.h"
#include "detail/QtConvert.h"

#include <QApplication>
#include <QGuiApplication>

namespace duikit {

namespace {

// Null means either that the table doesn't know the handle or that the window has no host, so
// callers need just one test.
detail::CHostWidget* Host(HWND hwnd)
{
    CWindowWnd* window = detail::CWindowTable::Instance().Window(hwnd);
    return window ? window->GetHostWidget() : nullptr;
}

// The offscreen platform has no stacking order and says so on every raise.
void Raise(detail::CHostWidget* host)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        host->raise();
}

// A widget marked WA_ShowWithoutActivating is neither raised nor activated, so showing it leaves
// the focus where it was.
void Activate(detail::CHostWidget* host)
{
    if (host->testAttribute(Qt::WA_ShowWithoutActivating))
        return;
    Raise(host);
    host->activateWindow();
}

void ShowMaximized(detail::CHostWidget* host)
{
    if (host->Style() & WS_MAXIMIZEBOX)
        host->showMaximized();
    else
        host->show();
}

}  // namespace

bool DestroyWindow(HWND hwnd)
{
    CWindowWnd* window = detail::CWindowTable::Instance().Window(hwnd);
    if (!window)
        return false;
    // The window pointer isn't used after this call, so nothing here depends on the object
    // outliving it.
    window->DestroyNow();
    return true;
}

bool ShowWindow(HWND hwnd, int nCmdShow)
{
    detail::CHostWidget* host = Host(hwnd);
    if (!host)
        return false;
    // Read before the switch changes it. The result is the earlier visibility, not success: hiding
    // a visible window returns true, showing a hidden one returns false.
    const bool wasVisible = host->isVisible();
    switch (nCmdShow) {
    case SW_HIDE:
        host->hide();
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        host->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        ShowMaximized(host);
        Activate(host);
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        host->showNormal();
        Activate(host);
        break;
    // Skips Activate entirely, so the window is not raised either.
    case SW_SHOWNOACTIVATE:
        host->show();
        break;
    // Any other command value counts as a plain show with activation.
    default:
        host->show();
        Activate(host);
        break;
    }
    return wasVisible;
}

bool IsWindowVisible(HWND hwnd)
{
    detail::CHostWidget* host = Host(hwnd);
    return host && host->isVisible();
}

bool IsIconic(HWND hwnd)
{
    detail::CHostWidget* host = Host(hwnd);
    return host && host->isMinimized();
}

bool IsZoomed(HWND hwnd)
{
    detail::CHostWidget* host = Host(hwnd);
    return host && host->isMaximized();
}

// The rectangle includes the window frame, unlike GetClientRect, which measures the widget's
// inside.
bool GetWindowRect(HWND hwnd, RECT* rc)
{
    detail::CHostWidget* host = Host(hwnd);
    if (!host || !rc)
        return false;
    *rc = detail::ToRect(host->frameGeometry());
    return true;
}

// The origin is fixed at 0,0, so right and bottom equal the size: a 300 by 200 widget gives {0, 0,
// 300, 200}.
bool GetClientRect(HWND hwnd, RECT* rc)
{
    detail::CHostWidget* host = Host(hwnd);
    if (!host || !rc)
        return false;
    *rc = RECT{0, 0, host->width(), host->height()};
    return true;
}

// The repaint argument is ignored, since Qt schedules painting itself after a geometry change.
bool MoveWindow(HWND hwnd, int x, int y, int cx, int cy, bool)
{
    detail::CHostWidget* host = Host(hwnd);
    if (!host)
        return false;
    host->setGeometry(x, y, cx, cy);
    return true;
}

// Each SWP_NO... flag switches off one step. With SWP_NOMOVE and SWP_NOSIZE alone the window keeps
// its place but is still raised and activated.
bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    detail::CHostWidget* host = Host(hwnd);
    if (!host)
        return false;
    if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        const DWORD exStyle = host->ExStyle();
        // Just the topmost bit is set or cleared; the other extended style bits are carried over.
        host->SetExStyle(insertAfter == HWND_TOPMOST ? exStyle | WS_EX_TOPMOST : exStyle & ~WS_EX_TOPMOST);
    }
    if (!(flags & SWP_NOMOVE))
        host->move(x, y);
    if (!(flags & SWP_NOSIZE))
        host->resize(cx, cy);
    if (flags & SWP_HIDEWINDOW)
        host->hide();
    // Tested after the hide, so a call with both flags ends with the window shown.
    if (flags & SWP_SHOWWINDOW)
        host->show();
    if (!(flags & SWP_NOZORDER))
        Raise(host);
    // Activation needs both flags absent: keeping the stacking order also keeps the active window.
    if (!(flags & SWP_NOACTIVATE) && !(flags & SWP_NOZORDER))
        host->activateWindow();
    return true;
}

// Bypasses Activate, so WA_ShowWithoutActivating does not hold back an explicit request.
bool SetForegroundWindow(HWND hwnd)
{
    detail::CHostWidget* host = Host(hwnd);
    if (!host)
        return false;
    Raise(host);
    host->activateWindow();
    return true;
}

HWND GetForegroundWindow()
{
    // The cast gives null both when no window is active and when the active one is some other Qt
    // widget.
    auto* host = dynamic_cast<detail::CHostWidget*>(QApplication::activeWindow());
    return host ? host->Handle() : nullptr;
}

bool EnableWindow(HWND hwnd, bool enable)
{
    detail::CHostWidget* host = Host(hwnd);
    if (!host)
        return false;
    // Taken before the change, because the caller gets the previous disabled state; true means the
    // window was disabled.
    const bool wasDisabled = !host->isEnabled();
    host->setEnabled(enable);
    return wasDisabled;
}

bool IsWindowEnabled(HWND hwnd)
{
    detail::CHostWidget* host = Host(hwnd);
    return host && host->isEnabled();
}

DWORD GetWindowLong(HWND hwnd, int index)
{
    detail::CHostWidget* host = Host(hwnd);
    if (!host)
        return 0;
    return index == GWL_EXSTYLE ? host->ExStyle() : index == GWL_STYLE ? host->Style() : 0;
}

DWORD SetWindowLong(HWND hwnd, int index, DWORD value)
{
    detail::CHostWidget* host = Host(hwnd);
    if (!host)
        return 0;
    // Must be read before the setters run. An index other than the two styles changes nothing and
    // yields 0.
    const DWORD previous = GetWindowLong(hwnd, index);
    if (index == GWL_STYLE)
        host->SetStyle(value);
    if (index == GWL_EXSTYLE)
        host->SetExStyle(value);
    return previous;
}

bool SetWindowText(HWND hwnd, std::wstring_view text)
{
    detail::CHostWidget* host = Host(hwnd);
    if (!host)
        return false;
    host->setWindowTitle(detail::ToQString(text));
    host->RefreshListener();
    return true;
}

std::wstring GetWindowText(HWND hwnd)
{
    detail::CHostWidget* host = Host(hwnd);
    return host ? detail::ToWide(host->windowTitle()) : std::wstring{};
}

HWND GetWindowOwner(HWND hwnd)
{
    detail::CHostWidget* host = Host(hwnd);
    return host ? host->Owner() : nullptr;
}

std::vector<HWND> GetProcessWindows()
{
    return detail::CWindowTable::Instance().LocalHandles();
}

std::vector<HWND> GetOwnedWindows(HWND owner)
{
    std::vector<HWND> owned;
    // Without this check a null owner would match each window that has no owner.
    if (!owner)
        return owned;
    for (HWND hwnd : detail::CWindowTable::Instance().LocalHandles())
        if (detail::CHostWidget* host = Host(hwnd); host && host->Owner() == owner)
            owned.push_back(hwnd);
    return owned;
}

// Converts in place: with the client origin at (100, 50) on screen, (10, 5) becomes (110, 55).
// ScreenToClient is the inverse.
bool ClientToScreen(HWND hwnd, POINT* pt)
{
    detail::CHostWidget* host = Host(hwnd);
    if (!host || !pt)
        return false;
    const QPoint global = host->mapToGlobal(QPoint(pt->x, pt->y));
    *pt = POINT{global.x(), global.y()};
    return true;
}

bool ScreenToClient(HWND hwnd, POINT* pt)
{
    detail::CHostWidget* host = Host(hwnd);
    if (!host || !pt)
        return false;
    const QPoint local = host->mapFromGlobal(QPoint(pt->x, pt->y));
    *pt = POINT{local.x(), local.y()};
    return true;
}

// The caller picks the id and gets the same one back; none is allocated here.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT milliseconds)
{
    detail::CHostWidget* host = Host(hwnd);
    if (!host)
        return 0;
    host->StartTimer(id, milliseconds);
    return id;
}

bool KillTimer(HWND hwnd, UINT_PTR id)
{
    detail::CHostWidget* host = Host(hwnd);
    return host && host->StopTimer(id);
}

}  // namespace duikit
