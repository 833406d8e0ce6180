/*
 * Translates Qt events into Windows-style messages and passes them to the window's Dispatch,
 * mostly through Send. Mouse, key, size and timer events each get their parameters packed the way
 * the matching message expects. Posted and sent kit messages arrive as custom Qt events and are
 * picked out in event() before Qt's own handling. Detach cuts the link to the window, the painter,
 * the timers and the listener, after which late events have no effect on the window.
 */
#include "CHostWidget.h"

#include "CCopyDataServer.h"
#include "CPostedMessage.h"
#include "CSentMessage.h"
#include "CWindowWnd.h"
#include "DropRegistry.h"
#include "KeyMapping.h"
#include "KitConstants.h"
#include "shell/DropFiles.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

namespace duikit::detail {

namespace {

Qt::WindowFlags FlagsFor(DWORD exStyle)
{
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    if (exStyle & WS_EX_TOOLWINDOW)
        flags |= Qt::Tool;
    if (exStyle & WS_EX_TOPMOST)
        flags |= Qt::WindowStaysOnTopHint;
    if (exStyle & WS_EX_NOACTIVATE)
        flags |= Qt::WindowDoesNotAcceptFocus;
    return flags;
}

WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    WPARAM keys = 0;
    if (buttons & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        keys |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        keys |= MK_CONTROL;
    return keys;
}

LPARAM PointParam(const QPoint& pt)
{
    return MAKELPARAM(pt.x(), pt.y());
}

UINT ButtonMessage(Qt::MouseButton button, UINT left, UINT right, UINT middle)
{
    if (button == Qt::RightButton)
        return right;
    if (button == Qt::MiddleButton)
        return middle;
    return left;
}

}  // namespace

CHostWidget::CHostWidget(CWindowWnd* window, DWORD style, DWORD exStyle)
    : QWidget(nullptr, FlagsFor(exStyle)),
      m_window(window),
      m_style(style),
      m_exStyle(exStyle),
      m_timers([this](const void*, UINT_PTR id) { Send(WM_TIMER, id, 0); })
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background with this attribute, so paintEvent has to cover the whole
    // dirty rectangle itself, with white when there is no painter.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (exStyle & WS_EX_NOACTIVATE)
        setAttribute(Qt::WA_ShowWithoutActivating);
    setAcceptDrops((exStyle & WS_EX_ACCEPTFILES) != 0);
}

// Qt can still deliver events between this call and the widget's deletion. With m_window null Send
// answers 0, and with m_painter null paintEvent falls back to white.
void CHostWidget::Detach()
{
    m_window = nullptr;
    m_painter = nullptr;
    m_timers.StopAll(nullptr);
    if (m_listener)
        m_listener->Retire();
    m_listener = nullptr;
}

void CHostWidget::RefreshListener()
{
    // Losing any of these conditions, for example when the title becomes empty, retires the
    // listener; getting them back creates a new one.
    const bool findable = m_window && !m_owner && !windowTitle().isEmpty();
    if (!findable) {
        if (m_listener)
            m_listener->Retire();
        m_listener = nullptr;
        return;
    }
    if (!m_listener)
        m_listener = new CCopyDataServer(this);
    // An existing listener is kept and told the current title and class name, so this has to run
    // again after the title or owner changes.
    m_listener->Listen(windowTitle().toStdString(),
                       QString::fromWCharArray(m_window->GetWindowClassName()).toStdString());
}

void CHostWidget::SetExStyle(DWORD exStyle)
{
    const bool topmost = (exStyle & WS_EX_TOPMOST) != 0;
    // Compares with the old m_exStyle, so this must come before the assignment below. Only a
    // change of the topmost bit touches the live window; the other bits are just stored.
    if (topmost != ((m_exStyle & WS_EX_TOPMOST) != 0))
        ApplyTopmost(topmost);
    m_exStyle = exStyle;
}

void CHostWidget::ApplyTopmost(bool topmost)
{
    // Changing the widget's flags would recreate (and hide) a visible window;
    // the native window takes the hint directly instead.
    overrideWindowFlags(topmost ? windowFlags() | Qt::WindowStaysOnTopHint : windowFlags() & ~Qt::WindowStaysOnTopHint);
    // There is no native window before the widget is first created; the flags stored above are
    // then used when it is.
    if (QWindow* native = windowHandle())
        native->setFlag(Qt::WindowStaysOnTopHint, topmost);
}

void CHostWidget::SetOwner(HWND owner, CHostWidget* ownerWidget)
{
    m_owner = owner;
    // An owner without a host widget is only recorded, with no stacking relation set up.
    if (!ownerWidget)
        return;
    // winId() forces the native windows into existence; without it windowHandle() could be null
    // for a widget that has not been shown.
    winId();
    ownerWidget->winId();
    windowHandle()->setTransientParent(ownerWidget->windowHandle());
}

void CHostWidget::BeginDrag(const QPoint& globalPos)
{
    // Where the platform can move the window itself, it takes over the drag. Otherwise
    // mouseMoveEvent does the moving.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    m_dragging = true;
    // The offset keeps the grabbed point under the pointer: grabbed at (500,300) with the window
    // at (420,260) it is (80,40), so a pointer at (510,300) moves the window to (430,260).
    m_dragOffset = globalPos - pos();
}

LRESULT CHostWidget::Send(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return m_window ? m_window->Dispatch(msg, wParam, lParam) : 0;
}

void CHostWidget::SendMouse(UINT msg, QMouseEvent* event)
{
    // For a press buttons() already includes the new button, and for a release it no longer
    // includes the old one, so WM_LBUTTONUP carries no MK_LBUTTON. The position is relative to the
    // widget.
    Send(msg, MouseKeys(event->buttons(), event->modifiers()), PointParam(event->position().toPoint()));
}

bool CHostWidget::DeliverKitEvent(QEvent* event)
{
    if (event->type() == CPostedMessage::Kind()) {
        // The event is consumed even after Detach, when Deliver is given a null window.
        static_cast<CPostedMessage*>(event)->Deliver(m_window);
        return true;
    }
    if (event->type() == CSentMessage::Kind()) {
        static_cast<CSentMessage*>(event)->Deliver(m_window);
        return true;
    }
    return false;
}

bool CHostWidget::event(QEvent* event)
{
    if (DeliverKitEvent(event))
        return true;
    return QWidget::event(event);
}

void CHostWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (m_painter) {
        m_painter->PaintHost(painter, event->rect());
        return;
    }
    painter.fillRect(event->rect(), Qt::white);
}

void CHostWidget::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt sends no drop event unless the drag was accepted on entry.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CHostWidget::dropEvent(QDropEvent* event)
{
    std::vector<std::wstring> paths;
    // Remote URLs are left out; a drop with no local file at all is not accepted and creates no
    // record.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdWString());
    if (paths.empty() || !m_window)
        return;
    event->acceptProposedAction();
    const HDROP drop = CreateDrop(std::move(paths));
    bool reachedDefault = false;
    // Dispatched directly instead of through Send, because the caller needs to know whether the
    // message fell through to default handling. A handler that takes the message becomes
    // responsible for the record.
    m_window->Dispatch(WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0, &reachedDefault);
    // A drop nobody handled is released here, as a record nobody took would be.
    if (reachedDefault)
        DragFinish(drop);
}

void CHostWidget::mousePressEvent(QMouseEvent* event)
{
    SendMouse(ButtonMessage(event->button(), WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN), event);
}

void CHostWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // This release ends a drag that the widget carried out itself, so the window gets no button-up
    // message for it.
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        return;
    }
    SendMouse(ButtonMessage(event->button(), WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP), event);
}

void CHostWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers the double click in place of a second press. For the other buttons it is passed
    // on as an ordinary press, so that click still produces a down message.
    if (event->button() == Qt::LeftButton)
        SendMouse(WM_LBUTTONDBLCLK, event);
    else
        mousePressEvent(event);
}

void CHostWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        return;
    }
    SendMouse(WM_MOUSEMOVE, event);
}

void CHostWidget::wheelEvent(QWheelEvent* event)
{
    const WPARAM keys = MouseKeys(event->buttons(), event->modifiers());
    // The signed wheel step goes into the high word and the key flags into the low one: a step of
    // -120 becomes 0xFF88, and with only Control held wParam is 0xFF880008. Unlike the other mouse
    // messages, the point is in global coordinates.
    const auto delta = static_cast<WORD>(static_cast<std::int16_t>(event->angleDelta().y()));
    Send(WM_MOUSEWHEEL, keys | (static_cast<WPARAM>(delta) << 16), PointParam(event->globalPosition().toPoint()));
}

void CHostWidget::leaveEvent(QEvent*)
{
    Send(WM_MOUSELEAVE);
}

void CHostWidget::keyPressEvent(QKeyEvent* event)
{
    const WPARAM vk = VirtualKeyFromQt(event->key());
    // The count in the low bits is 1, and bit 30 marks a key that was already down, which is how a
    // handler tells auto-repeat from a first press. A key without a virtual code sends no key
    // message but may still send characters.
    if (vk)
        Send(WM_KEYDOWN, vk, event->isAutoRepeat() ? (1 << 30) | 1 : 1);
    // One message goes out per code point, so a character beyond the 16-bit range arrives whole
    // and not as two surrogates.
    for (const char32_t ch : event->text().toUcs4())
        Send(WM_CHAR, ch, 1);
}

void CHostWidget::keyReleaseEvent(QKeyEvent* event)
{
    const WPARAM vk = VirtualKeyFromQt(event->key());
    if (vk)
        Send(WM_KEYUP, vk, 1);
}

void CHostWidget::focusInEvent(QFocusEvent*)
{
    Send(WM_SETFOCUS);
}

void CHostWidget::focusOutEvent(QFocusEvent*)
{
    Send(WM_KILLFOCUS);
}

void CHostWidget::resizeEvent(QResizeEvent*)
{
    // Minimized is tested first because a window can carry the minimized and maximized states
    // together.
    const WPARAM kind = isMinimized() ? SIZE_MINIMIZED : isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
    Send(WM_SIZE, kind, MAKELPARAM(width(), height()));
}

void CHostWidget::moveEvent(QMoveEvent*)
{
    Send(WM_MOVE, 0, MAKELPARAM(x(), y()));
}

void CHostWidget::closeEvent(QCloseEvent* event)
{
    // A close request from the desktop goes the way of the system menu's close.
    event->ignore();
    // With the Qt event ignored the widget stays as it is, and the window's handling of SC_CLOSE
    // decides what happens.
    Send(WM_SYSCOMMAND, SC_CLOSE, 0);
}

void CHostWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Minimizing need not change the widget's size, so a resize event cannot be relied on to
    // report it.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        Send(WM_SIZE, SIZE_MINIMIZED, 0);
}

}  // namespace duikit::detail
