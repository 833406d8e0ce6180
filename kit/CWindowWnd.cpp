/*
 * Ties a CWindowWnd to its host widget and handle and runs its life from Create to OnFinalMessage.
 * Messages enter through Dispatch, go to HandleMessage and, if passed on, to DefWindowProc, where
 * WM_CLOSE leads to destruction. DestroyNow takes owned windows down first, sends WM_DESTROY, ends
 * a modal loop and lets go of the widget. Because OnFinalMessage may delete the object, it waits
 * until the dispatch depth is back to zero, and no member may be touched after it.
 */
#include "CWindowWnd.h"

#include "MessageApi.h"
#include "ResourceRegistry.h"
#include "WindowApi.h"
#include "detail/CHostWidget.h"
#include "detail/CKitApplication.h"
#include "detail/CModalLoop.h"
#include "detail/CWindowTable.h"
#include "detail/QtConvert.h"
#include "detail/ResourceIcons.h"

#include <QGuiApplication>
#include <QScreen>

namespace duikit {

namespace {

// Tells a posted message whether its handler passed it on to the default
// handling; one frame per message being dispatched on this thread.
struct DispatchFrame {
    bool reachedDefault = false;
    DispatchFrame* outer = nullptr;
};
// Innermost frame of a chain linked through outer; the frames themselves live on the stack of
// Dispatch.
thread_local DispatchFrame* t_frame = nullptr;

constexpr int kDefaultWidth = 300;
constexpr int kDefaultHeight = 200;

int OrDefault(int value, int fallback)
{
    return value == CW_USEDEFAULT ? fallback : value;
}

detail::CHostWidget* HostOf(HWND hwnd)
{
    CWindowWnd* window = detail::CWindowTable::Instance().Window(hwnd);
    return window ? window->GetHostWidget() : nullptr;
}

}  // namespace

CWindowWnd::~CWindowWnd()
{
    // Deleted while its window still exists: the window goes away without
    // calling back into this half-destroyed object.
    if (m_hWnd && !m_destroyed)
        DetachHost();
}

HWND CWindowWnd::Create(HWND hwndParent, const wchar_t* pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT& rc)
{
    return Create(hwndParent, pstrName, dwStyle, dwExStyle, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

HWND CWindowWnd::Create(HWND hwndParent, const wchar_t* pstrName, DWORD dwStyle, DWORD dwExStyle, int x, int y, int cx,
                        int cy)
{
    if (m_hWnd)
        return nullptr;
    // Qt needs its application object before the first widget is built, so this comes first.
    detail::CKitApplication::Instance();
    m_widget = new detail::CHostWidget(this, dwStyle, dwExStyle);
    m_hWnd = detail::CWindowTable::Instance().AddLocal(this, m_widget);
    m_widget->Attach(m_hWnd);
    m_widget->SetOwner(hwndParent, HostOf(hwndParent));
    m_widget->setWindowTitle(detail::ToQString(pstrName ? pstrName : L""));
    m_widget->setGeometry(OrDefault(x, 100), OrDefault(y, 100), OrDefault(cx, kDefaultWidth),
                          OrDefault(cy, kDefaultHeight));
    // A WM_CREATE handler may destroy the window and with it this object. From here on the local
    // copy is used, and members only once IsWindow has confirmed that the window still exists.
    const HWND hwnd = m_hWnd;
    if (Dispatch(WM_CREATE, 0, 0) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!IsWindow(hwnd))
        return nullptr;
    m_widget->RefreshListener();
    if (dwStyle & WS_VISIBLE)
        ::duikit::ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

void CWindowWnd::CenterWindow()
{
    if (!m_widget)
        return;
    const QRect frame = m_widget->frameGeometry();
    detail::CHostWidget* owner = HostOf(m_widget->Owner());
    const QScreen* screen = m_widget->screen() ? m_widget->screen() : QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    const QRect area = owner && owner->isVisible() && !owner->isMinimized() ? owner->frameGeometry() : work;
    // QRect::center() rounds down on inclusive edges, which the added 1, 1 makes up for. In an 800
    // wide area at 0 the centre is 399; a 300 wide frame lands at 399 - 150 + 1 = 250, leaving 250
    // on both sides.
    QPoint topLeft = area.center() - QPoint(frame.width() / 2, frame.height() / 2) + QPoint(1, 1);
    // The left and top limits are applied last, so a frame larger than the work area keeps its
    // top-left corner on screen.
    topLeft.setX(std::max(work.left(), std::min(topLeft.x(), work.right() + 1 - frame.width())));
    topLeft.setY(std::max(work.top(), std::min(topLeft.y(), work.bottom() + 1 - frame.height())));
    m_widget->move(topLeft);
}

void CWindowWnd::ShowWindow(bool bShow, bool bTakeFocus)
{
    ::duikit::ShowWindow(m_hWnd, bShow ? (bTakeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

UINT CWindowWnd::ShowModal()
{
    if (!m_widget)
        return 0;
    const HWND owner = m_widget->Owner();
    // Only an owner that was enabled is disabled and later enabled again; one already disabled by
    // another dialog stays so.
    const bool disableOwner = IsWindow(owner) && IsWindowEnabled(owner);
    if (disableOwner)
        EnableWindow(owner, false);
    // The loop and its result live on this stack frame, so they can still be read after the window
    // object has deleted itself.
    detail::CModalLoop loop;
    m_modal = &loop;
    ShowWindow(true, true);
    loop.Run();
    // This object may have deleted itself in OnFinalMessage by now.
    if (disableOwner && IsWindow(owner)) {
        EnableWindow(owner, true);
        SetForegroundWindow(owner);
    }
    return loop.result;
}

void CWindowWnd::Close(UINT nRet)
{
    // Posted, not sent, so the handler that calls Close can finish first. nRet travels as wParam
    // and becomes the modal result in DefWindowProc.
    PostMessage(WM_CLOSE, nRet, 0);
}

void CWindowWnd::SetIcon(UINT nRes)
{
    if (m_widget)
        m_widget->setWindowIcon(detail::IconFromResource(nRes));
}

void CWindowWnd::ResizeClient(int cx, int cy)
{
    if (!m_widget)
        return;
    m_widget->resize(cx < 0 ? m_widget->width() : cx, cy < 0 ? m_widget->height() : cy);
}

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ::duikit::SendMessage(m_hWnd, uMsg, wParam, lParam);
}

bool CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ::duikit::PostMessage(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::Dispatch(UINT uMsg, WPARAM wParam, LPARAM lParam, bool* reachedDefault)
{
    // Each nested message gets its own frame, so a message sent from within a handler can't mark
    // the outer one as having reached the default.
    DispatchFrame frame{false, t_frame};
    t_frame = &frame;
    ++m_dispatchDepth;
    const LRESULT result = HandleMessage(uMsg, wParam, lParam);
    --m_dispatchDepth;
    t_frame = frame.outer;
    if (reachedDefault)
        *reachedDefault = frame.reachedDefault;
    FinishIfDestroyed();  // may delete this
    return result;
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(uMsg, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND) {}

LRESULT CWindowWnd::DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM)
{
    if (t_frame)
        t_frame->reachedDefault = true;
    switch (uMsg) {
    case WM_CLOSE:
        if (m_modal)
            m_modal->result = static_cast<UINT>(wParam);
        DestroyWindow(m_hWnd);
        return 0;
    case WM_SYSCOMMAND:
        return DefSysCommand(wParam);
    default:
        return 0;
    }
}

LRESULT CWindowWnd::DefSysCommand(WPARAM command)
{
    // Windows keeps the low four bits of a system command for its own use, so they are masked off
    // before comparing.
    switch (command & 0xFFF0) {
    case SC_CLOSE:
        SendMessage(WM_CLOSE);
        break;
    case SC_MINIMIZE:
        ::duikit::ShowWindow(m_hWnd, SW_MINIMIZE);
        break;
    case SC_MAXIMIZE:
        ::duikit::ShowWindow(m_hWnd, SW_SHOWMAXIMIZED);
        break;
    case SC_RESTORE:
        ::duikit::ShowWindow(m_hWnd, SW_RESTORE);
        break;
    default:
        break;
    }
    return 0;
}

void CWindowWnd::DestroyNow()
{
    if (!m_hWnd || m_destroyed)
        return;
    // Set before anything else, so that a second DestroyNow from a WM_DESTROY handler returns at
    // once.
    m_destroyed = true;
    // Each handle is looked up again when its turn comes, as destroying one owned window may
    // already have removed others.
    for (HWND other : detail::CWindowTable::Instance().LocalHandles())
        if (detail::CHostWidget* host = HostOf(other); host && host->Owner() == m_hWnd)
            DestroyWindow(other);
    // The extra level keeps Dispatch from running OnFinalMessage when WM_DESTROY returns. Without
    // it the object could be deleted before the modal loop is ended and the widget detached below.
    ++m_dispatchDepth;
    Dispatch(WM_DESTROY, 0, 0);
    --m_dispatchDepth;
    if (m_modal)
        m_modal->End();
    m_modal = nullptr;
    DetachHost();
    FinishIfDestroyed();  // may delete this
}

void CWindowWnd::DetachHost()
{
    detail::CWindowTable::Instance().Remove(m_hWnd);
    if (!m_widget)
        return;
    m_widget->Detach();
    m_widget->hide();
    // Messages still queued for the widget are freed with it.
    m_widget->deleteLater();
    m_widget = nullptr;
}

void CWindowWnd::FinishIfDestroyed()
{
    // Inside a running message the depth is above zero, and the outermost Dispatch comes back here
    // later. Clearing m_hWnd first makes OnFinalMessage run only once.
    if (!m_destroyed || m_dispatchDepth > 0 || !m_hWnd)
        return;
    const HWND hwnd = m_hWnd;
    m_hWnd = nullptr;
    OnFinalMessage(hwnd);  // may delete this
}

}  // namespace duikit
