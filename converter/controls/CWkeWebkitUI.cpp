/*
 * Hosts a web page inside a kit control by passing window input to a web view and copying the
 * view's pixels when the control paints. DoInit creates the view and registers the control as a
 * message filter, through which keys, wheel and mouse then reach MessageHandler. The view reports
 * back through static callbacks that receive the control as a plain pointer; page events go on to
 * the listener, and paint updates invalidate the control. Without the web-view library the control
 * has no view, and every path that needs one checks m_view first.
 */
#include "CWkeWebkitUI.h"

#include "AttributeParsing.h"
#include "CPaintManagerUI.h"
#include "CRenderEngine.h"
#include "KitConstants.h"
#include "KitGeometry.h"
#include "WindowApi.h"
#include "WkeApi.h"

#include <algorithm>

namespace {

using namespace duikit;

constexpr wchar_t kClassName[] = L"wkeWebKit";
constexpr wchar_t kUserAgent[] =
    L"Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/69.0.2228.0 Safari/537.36";

constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_IME_STARTCOMPOSITION = 0x010D;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_XBUTTONDOWN = 0x020B;
constexpr UINT WM_XBUTTONDBLCLK = 0x020D;
constexpr UINT WM_MOUSEHWHEEL = 0x020E;
constexpr WPARAM kMouseKeyMask = 0x1F;  // the buttons, shift and control
// For a high word of 0x4150 this keeps 0x4100 and drops the scan code 0x50.
constexpr WORD kKeyFlagMask = 0x4100;   // repeat and extended-key bits

bool IsButtonDown(UINT message)
{
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

}  // namespace

// The filter goes first so that no window message can reach a half-destroyed control. The view
// must go too, because its callbacks hold this object's address.
CWkeWebkitUI::~CWkeWebkitUI()
{
    if (m_pManager)
        m_pManager->RemoveMessageFilter(this);
    if (const WkeApi* api = GetWkeApi(); api && m_view)
        api->wkeDestroyWebView(m_view);
    m_view = nullptr;
}

const wchar_t* CWkeWebkitUI::GetClass() const
{
    return kClassName;
}

void* CWkeWebkitUI::GetInterface(std::wstring_view name)
{
    return name == kClassName ? this : CControlUI::GetInterface(name);
}

void CWkeWebkitUI::DoInit()
{
    CControlUI::DoInit();
    const WkeApi* api = GetWkeApi();
    // An existing view is kept, so a repeated DoInit neither leaks it nor registers the callbacks
    // and the filter twice.
    if (!api || m_view)
        return;
    m_view = api->wkeCreateWebView();
    if (!m_view)
        return;
    api->wkeOnTitleChanged(m_view, &CWkeWebkitUI::OnTitleChanged, this);
    api->wkeOnURLChanged(m_view, &CWkeWebkitUI::OnURLChanged, this);
    api->wkeOnLoadingFinish(m_view, &CWkeWebkitUI::OnLoadingFinish, this);
    api->wkeOnNavigation(m_view, &CWkeWebkitUI::OnNavigation, this);
    api->wkeOnPaintUpdated(m_view, &CWkeWebkitUI::OnPaintUpdated, this);
    api->wkeSetUserAgent(m_view, kUserAgent);
    if (m_pManager)
        m_pManager->AddMessageFilter(this);
}

void CWkeWebkitUI::SetPos(RECT rc, bool needInvalidate)
{
    CControlUI::SetPos(rc, needInvalidate);
    // A view can come only from the function table, so the methods below take a non-null m_view as
    // proof that the table is there. The library must stay loaded as long as views exist.
    if (m_view)
        GetWkeApi()->wkeResize(m_view, RectWidth(m_rcItem), RectHeight(m_rcItem));
}

void CWkeWebkitUI::SetAttribute(std::wstring_view name, std::wstring_view value)
{
    // DoPaint narrows the value to a byte; unclamped, 256 would turn into 0 and make the page
    // invisible.
    if (name == L"alpha")
        m_alpha = std::clamp(static_cast<int>(ParseInt(value)), 0, 255);
    else
        CControlUI::SetAttribute(name, value);
}

void CWkeWebkitUI::DoEvent(TEventUI& event)
{
    // Focus changes are passed to the page and then still handled by the base class, unlike the
    // cursor request below, which ends here so that the base class cannot replace the page's
    // cursor.
    if (m_view && event.Type == UIEVENT_SETFOCUS)
        GetWkeApi()->wkeSetFocus(m_view);
    if (m_view && event.Type == UIEVENT_KILLFOCUS)
        GetWkeApi()->wkeKillFocus(m_view);
    // The kit puts the arrow up before asking the control under the mouse.
    if (m_view && event.Type == UIEVENT_SETCURSOR)
        return ApplyPageCursor();
    CControlUI::DoEvent(event);
}

bool CWkeWebkitUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl)
{
    if (!CControlUI::DoPaint(hDC, rcPaint, stopControl))
        return false;
    const wkeViewImage* image = m_view ? GetWkeApi()->wkeGetViewDC(m_view) : nullptr;
    RECT area{};
    if (!image || !IntersectRect(&area, rcPaint, m_rcItem))
        return true;
    // Just the overlap of the dirty area and the control is copied. With the control at x 100 and
    // the dirty area starting at 130, copying starts at column 30 of the page image.
    const POINT sourceOrigin{area.left - m_rcItem.left, area.top - m_rcItem.top};
    CRenderEngine::DrawBitmap(hDC, area, image->pixels, image->width, image->height, image->bytesPerLine, sourceOrigin,
                              static_cast<BYTE>(m_alpha));
    return true;
}

// Sees window messages as a filter. Leaving bHandled false lets the window go on processing the
// message, so it is set just for input that is consumed.
LRESULT CWkeWebkitUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    bHandled = false;
    if (!IsVisible() || !m_view)
        return 0;
    const WkeApi* api = GetWkeApi();
    const unsigned int keyFlags = HIWORD(static_cast<std::uintptr_t>(lParam)) & kKeyFlagMask;
    switch (uMsg) {
    case WM_CONTEXTMENU:
        bHandled = HandleContextMenu(lParam);
        return 1;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR: {
        // Keys go to the page while this control has the focus; otherwise they are left for the
        // rest of the window.
        if (!IsFocused())
            return 0;
        const auto code = static_cast<unsigned int>(wParam);
        if (uMsg == WM_KEYDOWN)
            bHandled = api->wkeFireKeyDownEvent(m_view, code, keyFlags, false);
        else if (uMsg == WM_KEYUP)
            bHandled = api->wkeFireKeyUpEvent(m_view, code, keyFlags, false);
        else
            bHandled = api->wkeFireKeyPressEvent(m_view, code, keyFlags, false);
        return 1;
    }
    case WM_IME_STARTCOMPOSITION:
        // FIXME: the kit places no input-method windows yet; the composition
        // is taken so the window does not start one of its own.
        bHandled = true;
        return 1;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        bHandled = HandleWheel(wParam, lParam);
        return bHandled ? 1 : 0;
    default:
        // The gap between the two ranges is the vertical wheel, handled above. Mouse messages are
        // forwarded but not marked as handled, because the kit still needs them for its own hover,
        // focus and capture.
        if ((uMsg >= WM_MOUSEMOVE && uMsg <= WM_MBUTTONDBLCLK) || (uMsg >= WM_XBUTTONDOWN && uMsg <= WM_XBUTTONDBLCLK))
            HandleMouse(uMsg, wParam, lParam);
        return 0;
    }
}

void CWkeWebkitUI::HandleMouse(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (!PtInRect(m_rcItem, pt))
        return;
    // Focus is taken before the press is forwarded, since keys reach the page only while the
    // control is focused. Double clicks and the extra buttons do not take it.
    if (IsButtonDown(uMsg))
        SetFocus();  // the paint manager captures the mouse for the pressed control
    // The page's coordinates start at the control's top left corner, not the window's.
    GetWkeApi()->wkeFireMouseEvent(m_view, uMsg, pt.x - m_rcItem.left, pt.y - m_rcItem.top,
                                   static_cast<unsigned int>(wParam & kMouseKeyMask));
    // The event may have moved the pointer onto a link or a text field, so the cursor is asked for
    // again.
    ApplyPageCursor();
}

bool CWkeWebkitUI::HandleWheel(WPARAM wParam, LPARAM lParam)
{
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // Wheel messages carry screen coordinates, unlike the other mouse messages, so they are
    // converted first. The manager is used unchecked because the filter is registered only when
    // there is one.
    ScreenToClient(m_pManager->GetPaintWindow(), &pt);
    // The high word is signed: 0xFF88 must become -120, not 65416, or scrolling down would turn
    // into a huge scroll up.
    const int delta = static_cast<std::int16_t>(HIWORD(wParam));
    return GetWkeApi()->wkeFireMouseWheelEvent(m_view, pt.x - m_rcItem.left, pt.y - m_rcItem.top, delta,
                                               static_cast<unsigned int>(wParam & kMouseKeyMask));
}

bool CWkeWebkitUI::HandleContextMenu(LPARAM lParam)
{
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // The point (-1, -1) marks a menu opened from the keyboard and is passed on unconverted;
    // subtracting the control's origin would make it look like a real position.
    if (pt.x != -1 || pt.y != -1) {
        ScreenToClient(m_pManager->GetPaintWindow(), &pt);
        pt.x -= m_rcItem.left;
        pt.y -= m_rcItem.top;
    }
    // The message carries a window where mouse messages carry key flags: none are passed.
    return GetWkeApi()->wkeFireContextMenuEvent(m_view, pt.x, pt.y, 0);
}

void CWkeWebkitUI::ApplyPageCursor()
{
    if (m_pManager)
        m_pManager->SetCursor(CursorForKitCode(GetWkeApi()->wkeGetCursorInfoType(m_view)));
}

// Several codes share one kit cursor, and a code without a case, such as 0 or 1, shows the arrow.
int CWkeWebkitUI::CursorForKitCode(int code)
{
    switch (code) {
    case 2:
        return IDC_HAND;
    case 3:
        return IDC_IBEAM;
    case 4:
        return IDC_WAIT;
    case 5:
        return IDC_HELP;
    case 6:
    case 13:
    case 15:
        return IDC_SIZEWE;
    case 7:
    case 10:
    case 14:
        return IDC_SIZENS;
    case 8:
    case 12:
        return IDC_SIZENESW;
    case 9:
    case 11:
        return IDC_SIZENWSE;
    case 16:
    case 17:
        return IDC_SIZEALL;
    default:
        return IDC_ARROW;
    }
}

// The self pointer is the one DoInit registered. This and the next two callbacks drop the event
// when no listener is set.
void CWkeWebkitUI::OnTitleChanged(wkeWebView view, void* self, const wchar_t* title)
{
    if (IWkeEvent* listener = static_cast<CWkeWebkitUI*>(self)->m_listener)
        listener->OnTitleChanged(view, title);
}

void CWkeWebkitUI::OnURLChanged(wkeWebView view, void* self, const wchar_t* url)
{
    if (IWkeEvent* listener = static_cast<CWkeWebkitUI*>(self)->m_listener)
        listener->OnURLChanged(view, url);
}

void CWkeWebkitUI::OnLoadingFinish(wkeWebView view, void* self, const wchar_t* url, int result, const wchar_t* reason)
{
    if (IWkeEvent* listener = static_cast<CWkeWebkitUI*>(self)->m_listener)
        listener->OnLoadingFinish(view, url, result, reason);
}

bool CWkeWebkitUI::OnNavigation(wkeWebView view, void* self, int type, const wchar_t* url)
{
    IWkeEvent* listener = static_cast<CWkeWebkitUI*>(self)->m_listener;
    // Returning true lets the navigation proceed, so a control without a listener can still load
    // pages.
    return listener ? listener->OnNavigation(view, type, url) : true;
}

// Just requests a repaint of the whole control; the image and rectangle passed here are ignored,
// and DoPaint fetches the current pixels itself. A call for a view other than the stored one is
// skipped.
void CWkeWebkitUI::OnPaintUpdated(wkeWebView view, void* self, const wkeViewImage*, int, int, int, int)
{
    auto* control = static_cast<CWkeWebkitUI*>(self);
    if (view == control->m_view)
        control->Invalidate();
}
