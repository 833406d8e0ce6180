/*
 * Feeds made-up mouse, key and drop input to a window by sending Qt events straight to its host
 * widget or a child of it. The window doesn't have to be the active one, and sendEvent returns
 * only after the handlers have run, so effects can be checked right after a call. The larger
 * helpers build on the small ones: a click is move, press and release, and text is a series of
 * keys. Since a handler may close the window, each step looks the handle up again.
 */
#include "InputSimulation.h"

#include "CPaintManagerUI.h"
#include "CWindowWnd.h"
#include "KitConstants.h"
#include "controls/CControlUI.h"
#include "detail/CHostWidget.h"
#include "detail/CWindowTable.h"
#include "detail/KeyMapping.h"
#include "detail/QtConvert.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace duikit {

namespace {

detail::CHostWidget* Host(HWND hwnd)
{
    CWindowWnd* window = detail::CWindowTable::Instance().Window(hwnd);
    return window ? window->GetHostWidget() : nullptr;
}

struct MouseKind {
    QEvent::Type type;
    Qt::MouseButton button;
};

bool KindOf(UINT msg, MouseKind& kind)
{
    switch (msg) {
    case WM_MOUSEMOVE:
        kind = {QEvent::MouseMove, Qt::NoButton};
        return true;
    case WM_LBUTTONDOWN:
        kind = {QEvent::MouseButtonPress, Qt::LeftButton};
        return true;
    case WM_LBUTTONUP:
        kind = {QEvent::MouseButtonRelease, Qt::LeftButton};
        return true;
    case WM_LBUTTONDBLCLK:
        kind = {QEvent::MouseButtonDblClick, Qt::LeftButton};
        return true;
    case WM_RBUTTONDOWN:
        kind = {QEvent::MouseButtonPress, Qt::RightButton};
        return true;
    case WM_RBUTTONUP:
        kind = {QEvent::MouseButtonRelease, Qt::RightButton};
        return true;
    default:
        return false;
    }
}

// The window's own focus widget (an edit overlay), whether or not the window
// is the active one.
QWidget* KeyTarget(detail::CHostWidget* host)
{
    QWidget* focus = host->focusWidget();
    return focus ? focus : host;
}

}  // namespace

bool SimulateMouse(HWND hwnd, UINT msg, POINT pt)
{
    detail::CHostWidget* host = Host(hwnd);
    MouseKind kind{};
    if (!host || !KindOf(msg, kind))
        return false;
    const QPoint local(pt.x, pt.y);
    // A child widget lying over the point, such as an edit overlay, gets the event as it would
    // from a real mouse; the position is then converted to its coordinates.
    QWidget* target = host->childAt(local);
    if (!target)
        target = host;
    const QPoint targetPos = target->mapFrom(host, local);
    // Qt reports the buttons as they are after the event, so a released button no longer counts as
    // held. Moves carry no button at all.
    const Qt::MouseButtons held =
        kind.type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(kind.button);
    QMouseEvent event(kind.type, targetPos, target->mapToGlobal(targetPos), kind.button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    return true;
}

bool SimulateClick(HWND hwnd, POINT pt)
{
    // The move comes first so the control under the pointer can react to it before the press. A
    // step that fails ends the sequence.
    return SimulateMouse(hwnd, WM_MOUSEMOVE, pt) && SimulateMouse(hwnd, WM_LBUTTONDOWN, pt) &&
           SimulateMouse(hwnd, WM_LBUTTONUP, pt);
}

bool SimulateClickOn(HWND hwnd, std::wstring_view controlName)
{
    detail::CHostWidget* host = Host(hwnd);
    CPaintManagerUI* manager = host ? host->Manager() : nullptr;
    if (!manager)
        return false;
    // Brings positions up to date, as GetPos could otherwise be from before a pending layout
    // change.
    manager->UpdateLayout();
    CControlUI* control = manager->FindControl(controlName);
    if (!control || !control->IsVisible())
        return false;
    const RECT& rc = control->GetPos();
    // Aims at the middle: left 10, top 20, right 50, bottom 40 gives 30, 30.
    return SimulateClick(hwnd, POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
}

bool SimulateKey(HWND hwnd, WPARAM virtualKey, std::wstring_view text)
{
    detail::CHostWidget* host = Host(hwnd);
    if (!host)
        return false;
    const int key = detail::QtKeyFromVirtualKey(virtualKey);
    const QString typed = detail::ToQString(text);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
    QApplication::sendEvent(KeyTarget(host), &press);
    // The host pointer may be dangling after the press, so the handle is checked before it is used
    // again. The target is also worked out anew, since the key may have moved the focus.
    if (!Host(hwnd))
        return true;  // the key closed the window
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
    QApplication::sendEvent(KeyTarget(host), &release);
    return true;
}

bool SimulateText(HWND hwnd, std::wstring_view text)
{
    for (const wchar_t ch : text) {
        // Virtual key codes of letters and digits equal their upper-case ASCII codes: 'a' is 97,
        // less 32 is 65, 'A'. Other characters go out with key 0 and only their text; the text
        // keeps the original case.
        const wchar_t upper = (ch >= L'a' && ch <= L'z') ? static_cast<wchar_t>(ch - 32) : ch;
        const bool mapped = (upper >= L'A' && upper <= L'Z') || (upper >= L'0' && upper <= L'9');
        if (!SimulateKey(hwnd, mapped ? static_cast<WPARAM>(upper) : 0, std::wstring_view(&ch, 1)))
            return false;
    }
    return true;
}

bool SimulateFileDrop(HWND hwnd, const std::vector<std::wstring>& paths)
{
    detail::CHostWidget* host = Host(hwnd);
    if (!host || !host->acceptDrops())
        return false;
    // The events hold only a pointer to the data, so it must outlive both of them.
    QMimeData data;
    QList<QUrl> urls;
    for (const std::wstring& path : paths)
        urls.push_back(QUrl::fromLocalFile(detail::ToQString(path)));
    data.setUrls(urls);
    // A drop reaches the widget that accepted the drag's entry, as on a desktop.
    const QPoint at(host->width() / 2, host->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(host, &enter);
    // A refused entry ends the drag here. After that, true means the drop was delivered, whatever
    // the widget did with it.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(host, &drop);
    return true;
}

}  // namespace duikit
