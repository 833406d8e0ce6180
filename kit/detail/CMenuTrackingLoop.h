#pragma once

#include "KitTypes.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>

class QKeyEvent;
class QWidget;

namespace duikit {
class CDuiMenu;
}

namespace duikit::detail {

// The nested loop of a pop-up menu on the caller's thread. While it runs it
// sees every event of the application first: a press or double click outside
// the menu windows destroys the menus and still reaches its target; a release
// or context-menu event there ends the menu too; mouse moves outside the menus
// are swallowed; with "keyevent" the keys go to the current menu's window.
// Every 10 ms it looks whether an item was chosen, the menu was cancelled or
// the owner window lost the foreground. A quit message ends it like every
// other loop.
class CMenuTrackingLoop : public QObject {
public:
    explicit CMenuTrackingLoop(CDuiMenu& menu);
    // True when an item was chosen.
    bool Run();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Poll();
    void Stop();
    bool IsMenu(HWND hwnd) const;
    bool ReaddressKey(HWND hwnd, QKeyEvent* event);
    static HWND WindowOf(QWidget* widget);

    CDuiMenu& m_menu;
    QEventLoop m_loop;
    QTimer m_poll;
    // Buttons held when the menu opened (the click that opened it): their
    // release is no click elsewhere.
    Qt::MouseButtons m_heldAtStart;
    bool m_ownerWasForeground = false;
    bool m_stopped = false;
};

}  // namespace duikit::detail
