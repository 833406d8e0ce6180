#pragma once

#include "CTimerSet.h"
#include "IHostPainter.h"
#include "KitTypes.h"

#include <QPoint>
#include <QWidget>

#include <string>

namespace duikit {
class CWindowWnd;
}

namespace duikit::detail {

// The frameless Qt widget behind one kit window. It turns Qt's events into the
// kit's messages for its window, owns the window's timers, and asks its
// painter to draw. After Detach it forwards nothing and only waits to be
// deleted.
class CCopyDataServer;

class CHostWidget : public QWidget {
public:
    CHostWidget(CWindowWnd* window, DWORD style, DWORD exStyle);

    void Attach(HWND hwnd) { m_hwnd = hwnd; }
    void Detach();
    CWindowWnd* Window() const { return m_window; }
    HWND Handle() const { return m_hwnd; }

    DWORD Style() const { return m_style; }
    DWORD ExStyle() const { return m_exStyle; }
    void SetStyle(DWORD style) { m_style = style; }
    void SetExStyle(DWORD exStyle);
    HWND Owner() const { return m_owner; }
    void SetOwner(HWND owner, CHostWidget* ownerWidget);

    void SetPainter(IHostPainter* painter) { m_painter = painter; }
    CPaintManagerUI* Manager() const { return m_painter ? m_painter->Manager() : nullptr; }
    void StartTimer(UINT_PTR id, UINT milliseconds) { m_timers.Start(nullptr, id, milliseconds); }
    bool StopTimer(UINT_PTR id) { return m_timers.Stop(nullptr, id); }
    // Moves the window with the mouse until the button is released.
    void BeginDrag(const QPoint& globalPos);
    // A titled window without owner can be found by other processes.
    void RefreshListener();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    void SendMouse(UINT msg, QMouseEvent* event);
    bool DeliverKitEvent(QEvent* event);
    void ApplyTopmost(bool topmost);

    CWindowWnd* m_window;
    HWND m_hwnd = nullptr;
    HWND m_owner = nullptr;
    DWORD m_style;
    DWORD m_exStyle;
    IHostPainter* m_painter = nullptr;
    CTimerSet m_timers;
    bool m_dragging = false;
    QPoint m_dragOffset;
    CCopyDataServer* m_listener = nullptr;
};

}  // namespace duikit::detail
