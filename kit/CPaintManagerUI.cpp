/*
 * Forwards process-wide set-up to shared singletons and runs the control tree of one window. A
 * message passes the pre-filters, then the filters; after that keys go to the focused control and
 * mouse input to the captured control or the one under the pointer. Changes only raise
 * m_updateNeeded, and the layout itself runs before painting and on mouse moves, presses and wheel
 * turns. Focus, hover and capture are plain pointers into the tree, so ReapObjects has to run
 * before a control goes away. Init must come first, as messages are ignored without a window
 * handle.
 */
#include "CPaintManagerUI.h"

#include "AttributeParsing.h"
#include "CWindowWnd.h"
#include "KitConstants.h"
#include "KitGeometry.h"
#include "WindowApi.h"
#include "controls/CControlUI.h"
#include "detail/CFontTable.h"
#include "detail/CHostPainter.h"
#include "detail/CHostWidget.h"
#include "detail/CKitApplication.h"
#include "detail/CResourceStore.h"
#include "detail/CTimerSet.h"
#include "detail/CWindowTable.h"
#include "detail/QtConvert.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <chrono>
#include <unistd.h>

namespace duikit {

namespace {

HINSTANCE g_instance = nullptr;
constexpr UINT_PTR kToolTipTimer = 1;
constexpr UINT kToolTipDelay = 500;

// An empty path stays empty; adding the slash would turn it into the root folder.
std::wstring WithSlash(std::wstring path)
{
    if (!path.empty() && path.back() != L'/')
        path += L'/';
    return path;
}

// Gives null when the window table has no window for the handle, so every caller tests the result
// before using it.
detail::CHostWidget* HostOf(HWND hwnd)
{
    CWindowWnd* window = detail::CWindowTable::Instance().Window(hwnd);
    return window ? window->GetHostWidget() : nullptr;
}

DWORD Timestamp()
{
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set. The cast keeps only the low
    // bits, so stamps are good for comparing events, not for telling the time of day.
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

Qt::CursorShape ShapeOf(int cursorId)
{
    switch (cursorId) {
    case IDC_IBEAM:
        return Qt::IBeamCursor;
    case IDC_WAIT:
        return Qt::WaitCursor;
    case IDC_SIZENWSE:
        return Qt::SizeFDiagCursor;
    case IDC_SIZENESW:
        return Qt::SizeBDiagCursor;
    case IDC_SIZEWE:
        return Qt::SizeHorCursor;
    case IDC_SIZENS:
        return Qt::SizeVerCursor;
    case IDC_SIZEALL:
        return Qt::SizeAllCursor;
    case IDC_HAND:
        return Qt::PointingHandCursor;
    case IDC_HELP:
        return Qt::WhatsThisCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// data must point to a std::wstring_view, which is what FindSubControlByName passes.
CControlUI* MatchName(CControlUI* control, void* data)
{
    return control->GetName() == *static_cast<std::wstring_view*>(data) ? control : nullptr;
}

// Accepts whatever control it is offered, so in a search by point the flags and the point alone
// decide the result.
CControlUI* MatchAny(CControlUI* control, void*)
{
    return control;
}

}  // namespace

// --- process set-up ---

void CPaintManagerUI::SetInstance(HINSTANCE hInstance)
{
    g_instance = hInstance;
    detail::CKitApplication::Instance();
}

HINSTANCE CPaintManagerUI::GetInstance()
{
    return g_instance;
}

std::wstring CPaintManagerUI::GetInstancePath()
{
    char path[4096] = {};
    // readlink writes no terminator and returns -1 on failure, so the length is passed on
    // explicitly and a failure ends as an empty path. For "/opt/app/demo" the last slash is at
    // index 8, left(8) gives "/opt/app", and WithSlash makes it "/opt/app/".
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    const QString exe = QString::fromUtf8(path, n > 0 ? n : 0);
    return WithSlash(exe.left(exe.lastIndexOf(QLatin1Char('/'))).toStdWString());
}

void CPaintManagerUI::SetResourcePath(const std::wstring& path)
{
    detail::CResourceStore::Instance().SetFolder(WithSlash(path));
}

std::wstring CPaintManagerUI::GetResourcePath()
{
    return detail::CResourceStore::Instance().Folder();
}

bool CPaintManagerUI::SetResourceZip(const void* data, std::size_t size)
{
    return detail::CResourceStore::Instance().SetZip(data, size);
}

bool CPaintManagerUI::SetResourceZip(const std::wstring& zipPath)
{
    return detail::CResourceStore::Instance().SetZipFile(zipPath);
}

void CPaintManagerUI::ClearResourceZip()
{
    detail::CResourceStore::Instance().ClearZip();
}

bool CPaintManagerUI::IsResourceZip()
{
    return detail::CResourceStore::Instance().HasZip();
}

bool CPaintManagerUI::LoadResource(const std::wstring& name, std::vector<unsigned char>& bytes)
{
    return detail::CResourceStore::Instance().Load(name, bytes);
}

void CPaintManagerUI::MessageLoop()
{
    auto& app = detail::CKitApplication::Instance();
    QEventLoop loop;
    app.RunLoop(loop);
    app.EndQuit();
    // deleteLater only posts an event, and the loop that would have handled it has ended, so the
    // deletions still pending are carried out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// --- the window ---

CPaintManagerUI::CPaintManagerUI()
    : m_fonts(std::make_unique<detail::CFontTable>()),
      m_hostPainter(std::make_unique<detail::CHostPainter>(this)),
      m_timers(new detail::CTimerSet([this](const void* owner, UINT_PTR id) { OnTimer(owner, id); }))
{}

// The order matters. The flag drops first so that a queued cleanup does nothing, the host lets go
// of the painter before m_hostPainter dies, and the timers are cleared before the controls they
// point to are deleted. The final flush also takes controls that were queued while the tree was
// being torn down.
CPaintManagerUI::~CPaintManagerUI()
{
    *m_alive = false;
    if (detail::CHostWidget* host = HostOf(m_hWnd))
        host->SetPainter(nullptr);
    m_timers->Clear();
    // Only posts the deletion, so control destructors that run below can still reach a valid timer
    // set through this manager.
    m_timers->deleteLater();
    delete m_root;
    m_root = nullptr;
    FlushDelayedCleanup();
}

void CPaintManagerUI::Init(HWND hWnd)
{
    m_hWnd = hWnd;
    // The host only borrows the painter; this object goes on owning it, which is why the
    // destructor takes it back.
    if (detail::CHostWidget* host = HostOf(hWnd))
        host->SetPainter(m_hostPainter.get());
}

bool CPaintManagerUI::AttachDialog(CControlUI* root)
{
    if (!root)
        return false;
    // These may point into the old tree, so they are cleared before it is deleted. root must not
    // be the tree already attached, since that one is deleted before root is used.
    m_focus = m_hover = m_captured = nullptr;
    delete m_root;
    m_root = root;
    InitControls(root);
    NeedUpdate();
    Invalidate();
    return true;
}

CControlUI* CPaintManagerUI::DetachRoot()
{
    CControlUI* root = m_root;
    if (root)
        ReapObjects(root);
    m_root = nullptr;
    return root;
}

bool CPaintManagerUI::InitControls(CControlUI* control, CControlUI* parent)
{
    if (!control)
        return false;
    control->SetManager(this, parent, true);
    NeedUpdate();
    return true;
}

// Climbs the parent links, so the cost depends on the depth of control and not on the size of the
// tree. A control counts as part of its own subtree, and a null control is in none.
bool CPaintManagerUI::IsInSubtree(const CControlUI* control, const CControlUI* root) const
{
    for (; control; control = control->GetParent())
        if (control == root)
            return true;
    return false;
}

// The three pointer checks cover the whole subtree, while timers and the cleanup entry are dropped
// for control itself. Call it while the parent links are still intact, because IsInSubtree climbs
// them.
void CPaintManagerUI::ReapObjects(CControlUI* control)
{
    if (IsInSubtree(m_focus, control))
        m_focus = nullptr;
    if (IsInSubtree(m_hover, control))
        m_hover = nullptr;
    if (IsInSubtree(m_captured, control))
        m_captured = nullptr;
    KillTimer(control);
    // Without this, a control deleted by someone else would be deleted a second time by the next
    // flush.
    std::erase(m_delayedCleanup, control);
}

void CPaintManagerUI::AddDelayedCleanup(CControlUI* control)
{
    m_delayedCleanup.push_back(control);
    // One flush serves a whole batch: with three controls queued in a row the size goes 1, 2, 3,
    // and only the first call schedules the timer.
    if (m_delayedCleanup.size() > 1)
        return;
    // Having m_timers as the context is not enough, because it outlives the manager until its own
    // posted deletion runs. The flag is therefore checked before the lambda touches this.
    std::weak_ptr<bool> alive = m_alive;
    QTimer::singleShot(0, m_timers, [this, alive] {
        if (auto flag = alive.lock(); flag && *flag)
            FlushDelayedCleanup();
    });
}

void CPaintManagerUI::FlushDelayedCleanup()
{
    std::vector<CControlUI*> doomed;
    // The member is emptied before anything is deleted, so a destructor that queues another
    // control or calls ReapObjects does not change the vector being walked. A control queued that
    // way starts a new batch.
    doomed.swap(m_delayedCleanup);
    for (CControlUI* control : doomed)
        delete control;
}

void CPaintManagerUI::SetInitSize(long cx, long cy)
{
    m_initSize = SIZE{cx, cy};
    // The size is stored in any case, but a window is resized only when both values are positive.
    // Its top left corner stays where it is.
    if (m_hWnd && cx > 0 && cy > 0) {
        RECT rc{};
        GetWindowRect(m_hWnd, &rc);
        MoveWindow(m_hWnd, rc.left, rc.top, cx, cy);
    }
}

void CPaintManagerUI::SetMinInfo(long cx, long cy)
{
    m_minInfo = SIZE{cx, cy};
    if (detail::CHostWidget* host = HostOf(m_hWnd))
        host->setMinimumSize(static_cast<int>(cx), static_cast<int>(cy));
}

void CPaintManagerUI::SetLayeredOpacity(BYTE opacity)
{
    m_opacity = opacity;
    // Maps the byte to Qt's range of 0.0 to 1.0: 255 gives 1.0 and 128 about 0.5.
    if (detail::CHostWidget* host = HostOf(m_hWnd))
        host->setWindowOpacity(opacity / 255.0);
}

void CPaintManagerUI::AddFont(int id, const TFontInfo& info, bool isDefault)
{
    m_fonts->Add(id, info, isDefault);
}

const TFontInfo& CPaintManagerUI::GetFontInfo(int id) const
{
    return m_fonts->Info(id);
}

void CPaintManagerUI::AddDefaultAttributeList(std::wstring_view controlClass, std::wstring_view attributes)
{
    // A second list for the same class replaces the first; the two are not merged.
    m_defaultAttributes[std::wstring(controlClass)] = attributes;
}

std::wstring CPaintManagerUI::GetDefaultAttributeList(std::wstring_view controlClass) const
{
    const auto it = m_defaultAttributes.find(std::wstring(controlClass));
    return it == m_defaultAttributes.end() ? std::wstring{} : it->second;
}

CControlUI* CPaintManagerUI::FindControl(std::wstring_view name) const
{
    return m_root ? FindSubControlByName(m_root, name) : nullptr;
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const
{
    return m_root ? FindSubControlByPoint(m_root, pt) : nullptr;
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, std::wstring_view name) const
{
    return parent ? parent->FindControl(MatchName, &name, UIFIND_ALL | UIFIND_ME_FIRST) : nullptr;
}

CControlUI* CPaintManagerUI::FindSubControlByPoint(CControlUI* parent, POINT pt) const
{
    return parent ? parent->FindControl(MatchAny, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST) : nullptr;
}

void CPaintManagerUI::Invalidate()
{
    if (detail::CHostWidget* host = HostOf(m_hWnd))
        host->update();
}

void CPaintManagerUI::Invalidate(const RECT& rc)
{
    if (IsRectEmpty(rc))
        return;
    if (detail::CHostWidget* host = HostOf(m_hWnd))
        host->update(detail::ToQRect(rc));
}

// Only marks the tree, so a run of changes before the next paint costs a single layout.
void CPaintManagerUI::NeedUpdate()
{
    m_updateNeeded = true;
    Invalidate();
}

void CPaintManagerUI::UpdateLayout()
{
    if (!m_root || !m_updateNeeded)
        return;
    // Cleared before SetPos, so that a control calling NeedUpdate while it is being placed leaves
    // the flag up for another pass. Clearing it afterwards would lose that request.
    m_updateNeeded = false;
    RECT client{};
    if (!GetClientRect(m_hWnd, &client))
        return;
    m_root->SetPos(client, false);
}

void CPaintManagerUI::Paint(HDC hDC, const RECT& rcPaint)
{
    // Layout comes first so that controls paint at their current positions. The white fill is the
    // base wherever no control draws.
    UpdateLayout();
    detail::ToPainter(hDC)->fillRect(detail::ToQRect(rcPaint), Qt::white);
    if (m_root)
        m_root->DoPaint(hDC, rcPaint, nullptr);
}

// m_focus changes before any event goes out, so the old control's handler already sees the new
// focus. That handler may move the focus again or have control reaped; the second test then keeps
// UIEVENT_SETFOCUS from going to a control that no longer has it.
void CPaintManagerUI::SetFocus(CControlUI* control)
{
    if (control == m_focus)
        return;
    CControlUI* old = m_focus;
    m_focus = control;
    if (old)
        Deliver(old, UIEVENT_KILLFOCUS, m_mousePos);
    if (control && control == m_focus)
        Deliver(control, UIEVENT_SETFOCUS, m_mousePos);
}

void CPaintManagerUI::SetCursor(int cursorId)
{
    if (detail::CHostWidget* host = HostOf(m_hWnd))
        host->setCursor(ShapeOf(cursorId));
}

bool CPaintManagerUI::SetTimer(CControlUI* control, UINT id, UINT milliseconds)
{
    if (!control)
        return false;
    m_timers->Start(control, id, milliseconds);
    return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* control, UINT id)
{
    return m_timers->Stop(control, id);
}

void CPaintManagerUI::KillTimer(CControlUI* control)
{
    m_timers->StopAll(control);
}

void CPaintManagerUI::OnTimer(const void* owner, UINT_PTR id)
{
    // The manager uses its own address as the owner of the tooltip timer, so a control may use id
    // 1 for itself without a clash.
    if (owner == this)
        return ShowToolTip();
    // Keys are live controls: a control's timers die with it.
    auto* control = static_cast<CControlUI*>(const_cast<void*>(owner));
    Deliver(control, UIEVENT_TIMER, m_mousePos, id);
}

bool CPaintManagerUI::AddOptionGroup(std::wstring_view group, CControlUI* control)
{
    // The first member creates the group. Adding a control twice is refused, so each control is
    // listed once per group.
    auto& members = m_optionGroups[std::wstring(group)];
    if (std::find(members.begin(), members.end(), control) != members.end())
        return false;
    members.push_back(control);
    return true;
}

std::vector<CControlUI*> CPaintManagerUI::GetOptionGroup(std::wstring_view group) const
{
    const auto it = m_optionGroups.find(std::wstring(group));
    // The caller gets a copy and can walk it while members join or leave the group.
    return it == m_optionGroups.end() ? std::vector<CControlUI*>{} : it->second;
}

void CPaintManagerUI::RemoveOptionGroup(std::wstring_view group, CControlUI* control)
{
    const auto it = m_optionGroups.find(std::wstring(group));
    if (it != m_optionGroups.end())
        std::erase(it->second, control);
}

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier)
{
    if (!notifier || std::find(m_notifiers.begin(), m_notifiers.end(), notifier) != m_notifiers.end())
        return false;
    m_notifiers.push_back(notifier);
    return true;
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier)
{
    return std::erase(m_notifiers, notifier) > 0;
}

// The mouse position and time in msg are overwritten here, whatever the caller put in. The loop
// walks a copy because Notify may add or remove notifiers: one removed during the round is skipped
// by the lookup in the live list, and one added waits for the next message.
void CPaintManagerUI::SendNotify(TNotifyUI& msg)
{
    msg.ptMouse = m_mousePos;
    msg.dwTimestamp = Timestamp();
    const std::vector<INotifyUI*> notifiers = m_notifiers;
    for (INotifyUI* notifier : notifiers)
        if (std::find(m_notifiers.begin(), m_notifiers.end(), notifier) != m_notifiers.end())
            notifier->Notify(msg);
}

void CPaintManagerUI::SendNotify(CControlUI* control, std::wstring_view type, WPARAM wParam, LPARAM lParam)
{
    TNotifyUI msg;
    msg.sType = type;
    msg.pSender = control;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg);
}

bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* filter)
{
    if (std::find(m_preFilters.begin(), m_preFilters.end(), filter) != m_preFilters.end())
        return false;
    m_preFilters.push_back(filter);
    return true;
}

bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* filter)
{
    return std::erase(m_preFilters, filter) > 0;
}

bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* filter)
{
    if (std::find(m_filters.begin(), m_filters.end(), filter) != m_filters.end())
        return false;
    m_filters.push_back(filter);
    return true;
}

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* filter)
{
    return std::erase(m_filters, filter) > 0;
}

// The first filter that reports handled ends the round, and only then is lRes written. The copy
// lets filters register or unregister during the call. It is not checked against the live list, so
// a filter must stay alive until the round ends even if it was removed meanwhile.
bool CPaintManagerUI::RunFilters(const std::vector<IMessageFilterUI*>& filters, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                 LRESULT& lRes)
{
    const std::vector<IMessageFilterUI*> snapshot = filters;
    for (IMessageFilterUI* filter : snapshot) {
        bool handled = false;
        const LRESULT result = filter->MessageHandler(uMsg, wParam, lParam, handled);
        if (handled) {
            lRes = result;
            return true;
        }
    }
    return false;
}

// Only a filter can make this return true. Resizing, keys and mouse input return false even after
// a control received the event, so the caller still goes on with its own handling.
bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    if (!m_hWnd)
        return false;
    if (RunFilters(m_preFilters, uMsg, wParam, lParam, lRes))
        return true;
    if (RunFilters(m_filters, uMsg, wParam, lParam, lRes))
        return true;
    switch (uMsg) {
    case WM_SIZE:
        NeedUpdate();
        Invalidate();
        return false;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        return RouteKey(uMsg, wParam);
    default:
        return RouteMouse(uMsg, wParam, lParam);
    }
}

bool CPaintManagerUI::RouteKey(UINT uMsg, WPARAM wParam)
{
    // Without a focused control, key messages are dropped here; they are not offered to the root.
    if (!m_focus)
        return false;
    const int type = uMsg == WM_KEYDOWN ? UIEVENT_KEYDOWN : uMsg == WM_KEYUP ? UIEVENT_KEYUP : UIEVENT_CHAR;
    TEventUI event;
    event.Type = type;
    event.pSender = m_focus;
    event.dwTimestamp = Timestamp();
    event.ptMouse = m_mousePos;
    event.chKey = static_cast<wchar_t>(wParam);
    event.wParam = wParam;
    m_focus->Event(event);
    return false;
}

bool CPaintManagerUI::RouteMouse(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The coordinates are signed 16-bit halves, so a low word of 0xFFFB reads as -5, as can happen
    // when a drag leaves the window on the left. For WM_MOUSEWHEEL they are screen coordinates, so
    // OnWheel unpacks lParam itself.
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (uMsg) {
    case WM_MOUSEMOVE:
        OnMouseMove(pt, wParam);
        break;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        break;
    case WM_LBUTTONDOWN:
        OnButtonDown(pt, wParam, UIEVENT_BUTTONDOWN);
        break;
    case WM_LBUTTONDBLCLK:
        OnButtonDown(pt, wParam, UIEVENT_DBLCLICK);
        break;
    case WM_LBUTTONUP:
        OnButtonUp(pt, wParam);
        break;
    case WM_RBUTTONDOWN:
        OnButtonDown(pt, wParam, UIEVENT_RBUTTONDOWN);
        break;
    case WM_RBUTTONUP:
        // The menu event goes to the control under the pointer at release, which need not be the
        // one pressed, since right presses take no capture.
        if (CControlUI* control = FindControl(pt))
            Deliver(control, UIEVENT_CONTEXTMENU, pt, wParam);
        break;
    case WM_MOUSEWHEEL:
        OnWheel(wParam, lParam);
        break;
    default:
        break;
    }
    return false;
}

// Uses control without a test, so callers rule out null first.
void CPaintManagerUI::Deliver(CControlUI* control, int type, POINT pt, WPARAM wParam, LPARAM lParam, WORD keys)
{
    TEventUI event;
    event.Type = type;
    event.pSender = control;
    event.dwTimestamp = Timestamp();
    event.ptMouse = pt;
    event.wKeyState = keys;
    event.wParam = wParam;
    event.lParam = lParam;
    control->Event(event);
}

// m_hover is switched before the leave event, and leave goes out before enter. Each handler may
// have the hovered control reaped, so the code reads m_hover again after each delivery instead of
// relying on control.
void CPaintManagerUI::SetHover(CControlUI* control, POINT pt, WPARAM keys)
{
    if (control == m_hover)
        return;
    CControlUI* old = m_hover;
    m_hover = control;
    if (old)
        Deliver(old, UIEVENT_MOUSELEAVE, pt, 0, 0, static_cast<WORD>(keys));
    QToolTip::hideText();
    m_timers->Stop(this, kToolTipTimer);
    if (!m_hover)
        return;
    Deliver(m_hover, UIEVENT_MOUSEENTER, pt, 0, 0, static_cast<WORD>(keys));
    // The delay starts anew with each newly hovered control, and only if it has a text to show.
    if (m_hover && !m_hover->GetToolTip().empty())
        m_timers->Start(this, kToolTipTimer, kToolTipDelay);
}

void CPaintManagerUI::ShowToolTip()
{
    // Stopping the timer makes the tip appear once per hover; it comes back only after the hover
    // has changed.
    m_timers->Stop(this, kToolTipTimer);
    detail::CHostWidget* host = HostOf(m_hWnd);
    if (m_hover && host)
        QToolTip::showText(QCursor::pos(), detail::ToQString(m_hover->GetToolTip()), host);
}

void CPaintManagerUI::OnMouseMove(POINT pt, WPARAM keys)
{
    UpdateLayout();
    m_mousePos = pt;
    // While the left button is held, the pressed control gets the moves even outside its bounds;
    // hover and cursor stay as they were.
    if (m_captured)
        return Deliver(m_captured, UIEVENT_MOUSEMOVE, pt, 0, 0, static_cast<WORD>(keys));
    SetHover(FindControl(pt), pt, keys);
    if (!m_hover)
        return SetCursor(IDC_ARROW);
    // The arrow is set before the control is asked, so one that ignores UIEVENT_SETCURSOR does not
    // keep the cursor of its neighbour.
    SetCursor(IDC_ARROW);
    Deliver(m_hover, UIEVENT_SETCURSOR, pt);
    // The handler for UIEVENT_SETCURSOR may have cleared the hover.
    if (m_hover)
        Deliver(m_hover, UIEVENT_MOUSEMOVE, pt, 0, 0, static_cast<WORD>(keys));
}

void CPaintManagerUI::OnMouseLeave()
{
    // A drag may leave the window, so the hover is kept while a control holds the capture.
    if (m_captured)
        return;
    SetHover(nullptr, m_mousePos, 0);
}

// In m_rcCaption, right is an inset from the client's right edge, while bottom is taken as it
// stands. With {0, 0, 60, 30} and a client 400 wide, the band runs from x 0 to 340 and y 0 to 30,
// leaving out the last 60 pixels. A bottom of 0 or less means no caption, and a control with
// nonzero flags keeps its clicks even inside the band.
bool CPaintManagerUI::InCaption(POINT pt, CControlUI* under) const
{
    RECT client{};
    if (m_rcCaption.bottom <= 0 || !GetClientRect(m_hWnd, &client))
        return false;
    const RECT caption{m_rcCaption.left, m_rcCaption.top, client.right - m_rcCaption.right, m_rcCaption.bottom};
    return PtInRect(caption, pt) && (!under || under->GetControlFlags() == 0);
}

void CPaintManagerUI::OnButtonDown(POINT pt, WPARAM keys, int eventType)
{
    UpdateLayout();
    m_mousePos = pt;
    CControlUI* control = FindControl(pt);
    // A press in the caption starts a window drag and ends here, so no control receives it and
    // focus and capture do not change. BeginDrag is given screen coordinates, hence the
    // conversion.
    if (eventType == UIEVENT_BUTTONDOWN && InCaption(pt, control)) {
        POINT screen = pt;
        ClientToScreen(m_hWnd, &screen);
        if (detail::CHostWidget* host = HostOf(m_hWnd))
            host->BeginDrag(QPoint(screen.x, screen.y));
        return;
    }
    if (!control)
        return SetFocus(nullptr);
    SetFocus(control);
    // Capture is ended by OnButtonUp, which runs for the left button alone, so a right press must
    // not take it. It is set before Deliver so that a handler which removes the control also
    // clears it through ReapObjects.
    if (eventType != UIEVENT_RBUTTONDOWN)
        m_captured = control;
    Deliver(control, eventType, pt, 0, 0, static_cast<WORD>(keys));
}

void CPaintManagerUI::OnButtonUp(POINT pt, WPARAM keys)
{
    m_mousePos = pt;
    // The capture is released before the event goes out, so the handler already runs without it.
    // The event reaches the pressed control wherever the pointer is now; a release with no
    // capture, as after a press in the caption, is ignored.
    CControlUI* captured = m_captured;
    m_captured = nullptr;
    if (captured)
        Deliver(captured, UIEVENT_BUTTONUP, pt, 0, 0, static_cast<WORD>(keys));
}

void CPaintManagerUI::OnWheel(WPARAM wParam, LPARAM lParam)
{
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // Wheel messages carry screen coordinates, while FindControl needs client ones. The event goes
    // to the control under the pointer, not to the focused one.
    ScreenToClient(m_hWnd, &pt);
    UpdateLayout();
    if (CControlUI* control = FindControl(pt))
        Deliver(control, UIEVENT_SCROLLWHEEL, pt, wParam);
}

}  // namespace duikit
