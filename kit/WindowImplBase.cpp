/*
 * Builds a window's controls from its layout at creation and passes messages down a chain that
 * ends at the first stage to handle them. OnCreate registers the window with m_pm as message
 * filter and notifier, and OnFinalMessage and the destructor undo both. The skin source is set
 * through static calls on CPaintManagerUI, so it is shared between windows: one that names its own
 * source changes it for those built later.
 */
#include "WindowImplBase.h"

#include "CDialogBuilder.h"
#include "ResourceRegistry.h"
#include "controls/CControlUI.h"
#include "detail/KitLog.h"

namespace duikit {

// Repeats the removal in OnFinalMessage for a window that never got that far. m_pm is a member, so
// it is still alive while this body runs.
WindowImplBase::~WindowImplBase()
{
    m_pm.RemovePreMessageFilter(this);
    m_pm.RemoveNotifier(this);
}

void WindowImplBase::Notify(TNotifyUI& msg)
{
    if (msg.sType == L"click")
        OnClick(msg);
}

void WindowImplBase::OnClick(TNotifyUI&) {}

CControlUI* WindowImplBase::CreateControl(std::wstring_view)
{
    return nullptr;
}

// The outcome travels in bHandled, not in the result, which is 0 on each path. Enter without a
// focused button leaves bHandled untouched, so the key goes on to later handling.
LRESULT WindowImplBase::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled)
{
    if (uMsg != WM_KEYDOWN)
        return 0;
    if (wParam == VK_ESCAPE) {
        Close(IDCANCEL);
        bHandled = true;
    } else if (wParam == VK_RETURN) {
        CControlUI* focus = m_pm.GetFocus();
        if (focus && focus->GetInterface(L"Button")) {
            focus->Activate();
            bHandled = true;
        }
    }
    return 0;
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

// Fails only when a zip cannot be set. A folder is not checked here, so a missing one shows up
// later, when the builder finds no layout.
bool WindowImplBase::PrepareSkin()
{
    switch (GetResourceType()) {
    case UILIB_ZIPRESOURCE: {
        const ResourceView zip = FindResource(GetResourceID(), L"ZIPRES");
        return !zip.Empty() && CPaintManagerUI::SetResourceZip(zip.data, zip.size);
    }
    case UILIB_ZIP:
        return CPaintManagerUI::SetResourceZip(GetZIPFileName());
    default:
        // Without a folder of its own the window uses whatever skin is set.
        if (GetSkinFolder().empty())
            return true;
        // Drops a zip left by an earlier window, so that the folder becomes the source.
        CPaintManagerUI::ClearResourceZip();
        CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath() + GetSkinFolder());
        return true;
    }
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, bool& bHandled)
{
    // Set first so that HandleMessage stops here and returns this result, including the -1 that
    // reports failed creation.
    bHandled = true;
    m_pm.Init(GetHWND());
    m_pm.AddPreMessageFilter(this);
    CDialogBuilder builder;
    // The skin must be in place before the builder looks for the file; if PrepareSkin fails,
    // nothing is built.
    CControlUI* root = PrepareSkin() ? builder.Create(GetSkinFile(), this, &m_pm) : nullptr;
    if (!root) {
        detail::KitLog(std::wstring(L"window ") + GetWindowClassName() + L" has no layout: " + builder.GetLastError());
        return -1;
    }
    m_pm.AttachDialog(root);
    // Registered after the tree is attached, so notifications sent during building do not reach
    // Notify. InitWindow comes last and can rely on finished controls.
    m_pm.AddNotifier(this);
    InitWindow();
    return 0;
}

// Clearing bHandled sends the message on to m_pm and then to CWindowWnd, and the 0 is discarded.
// The other default handlers below work the same way.
LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnChar(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnSysCommand(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnKeyDown(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnKillFocus(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::OnSetFocus(UINT, WPARAM, LPARAM, bool& bHandled)
{
    bHandled = false;
    return 0;
}

LRESULT WindowImplBase::HandleKnownMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    switch (uMsg) {
    case WM_CREATE:
        return OnCreate(uMsg, wParam, lParam, bHandled);
    case WM_CLOSE:
        return OnClose(uMsg, wParam, lParam, bHandled);
    case WM_DESTROY:
        return OnDestroy(uMsg, wParam, lParam, bHandled);
    case WM_SIZE:
        return OnSize(uMsg, wParam, lParam, bHandled);
    case WM_CHAR:
        return OnChar(uMsg, wParam, lParam, bHandled);
    case WM_SYSCOMMAND:
        return OnSysCommand(uMsg, wParam, lParam, bHandled);
    case WM_KEYDOWN:
        return OnKeyDown(uMsg, wParam, lParam, bHandled);
    case WM_KILLFOCUS:
        return OnKillFocus(uMsg, wParam, lParam, bHandled);
    case WM_SETFOCUS:
        return OnSetFocus(uMsg, wParam, lParam, bHandled);
    // bHandled keeps the false it came in with, so messages without a handler go on to m_pm.
    default:
        return 0;
    }
}

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    bool bHandled = false;
    LRESULT result = HandleCustomMessage(uMsg, wParam, lParam, bHandled);
    if (bHandled)
        return result;
    result = HandleKnownMessage(uMsg, wParam, lParam, bHandled);
    if (bHandled)
        return result;
    // m_pm reports handling through its return value and writes the answer into result, replacing
    // what the unhandled stages left there.
    if (m_pm.MessageHandler(uMsg, wParam, lParam, result))
        return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

// The destructor makes the same two calls again, so removing an entry that is already gone has to
// be harmless.
void WindowImplBase::OnFinalMessage(HWND)
{
    m_pm.RemovePreMessageFilter(this);
    m_pm.RemoveNotifier(this);
}

}  // namespace duikit
