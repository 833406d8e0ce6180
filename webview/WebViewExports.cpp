// The kit's entry points: each checks its view and hands on to the runtime.
#include "CWebView.h"
#include "CWebViewRuntime.h"
#include "TextCodec.h"
#include "WebViewKit.h"

namespace {

// A handle is the view's address. It is only compared with the runtime's list, not dereferenced,
// so a null handle, a destroyed view or a kit that has been shut down gives null here. The entry
// points then do nothing or return an empty answer.
CWebView* Live(wkeWebView handle)
{
    CWebViewRuntime* runtime = CWebViewRuntime::Instance();
    CWebView* view = CWebView::From(handle);
    return runtime && view && runtime->IsLive(view) ? view : nullptr;
}

}  // namespace

extern "C" {

// The settings are ignored. A second call while the kit is running succeeds and changes nothing.
bool wkeInitializeEx(const wkeSettings*)
{
    return CWebViewRuntime::Initialize();
}

void wkeShutdown()
{
    CWebViewRuntime::Shutdown();
}

void wkeAllowBindingHost(const wchar_t* host)
{
    // Hosts given before wkeInitializeEx are dropped, since the list belongs to the runtime. A
    // null host becomes empty text, which the runtime ignores.
    if (CWebViewRuntime* runtime = CWebViewRuntime::Instance())
        runtime->AllowBindingHost(Utf8FromWide(host));
}

// Null unless the kit is initialized. No browser is started here.
wkeWebView wkeCreateWebView()
{
    CWebViewRuntime* runtime = CWebViewRuntime::Instance();
    CWebView* view = runtime ? runtime->CreateView() : nullptr;
    return view ? view->Handle() : nullptr;
}

void wkeDestroyWebView(wkeWebView handle)
{
    if (CWebView* view = Live(handle))
        CWebViewRuntime::Instance()->DestroyView(view);
}

void wkeSetUserAgent(wkeWebView handle, const wchar_t* userAgent)
{
    if (CWebView* view = Live(handle))
        view->SetUserAgent(Utf8FromWide(userAgent));
}

void wkeOnTitleChanged(wkeWebView handle, wkeTitleChangedCallback callback, void* param)
{
    // Callback and parameter are replaced together, so a new callback is not paired with an old
    // parameter; the other setters work the same way.
    if (CWebView* view = Live(handle))
        view->titleChanged = {callback, param};
}

void wkeOnURLChanged(wkeWebView handle, wkeURLChangedCallback callback, void* param)
{
    if (CWebView* view = Live(handle))
        view->urlChanged = {callback, param};
}

void wkeOnLoadingFinish(wkeWebView handle, wkeLoadingFinishCallback callback, void* param)
{
    if (CWebView* view = Live(handle))
        view->loadingFinish = {callback, param};
}

void wkeOnNavigation(wkeWebView handle, wkeNavigationCallback callback, void* param)
{
    if (CWebView* view = Live(handle))
        view->navigation = {callback, param};
}

void wkeOnPaintUpdated(wkeWebView handle, wkePaintUpdatedCallback callback, void* param)
{
    if (CWebView* view = Live(handle))
        view->paintUpdated = {callback, param};
}

// The result points into the view, so it must not be used once the view is destroyed.
const wkeViewImage* wkeGetViewDC(wkeWebView handle)
{
    const CWebView* view = Live(handle);
    return view ? view->Image() : nullptr;
}

int wkeGetCursorInfoType(wkeWebView handle)
{
    const CWebView* view = Live(handle);
    // A handle that is not live answers 0, which is also the page script's code for cursors it
    // does not list.
    return view ? view->Cursor() : 0;
}

void wkeLoadURLW(wkeWebView handle, const wchar_t* url)
{
    // A null address reaches Load as empty text.
    if (CWebView* view = Live(handle))
        view->Load(Utf8FromWide(url));
}

void wkeReload(wkeWebView handle)
{
    if (CWebView* view = Live(handle))
        view->Reload();
}

void wkeRunJSW(wkeWebView handle, const wchar_t* script)
{
    if (CWebView* view = Live(handle))
        view->RunScript(Utf8FromWide(script));
}

void wkeResize(wkeWebView handle, int width, int height)
{
    if (CWebView* view = Live(handle))
        view->Resize(width, height);
}

void wkeSetFocus(wkeWebView handle)
{
    if (CWebView* view = Live(handle))
        view->SetFocus(true);
}

void wkeKillFocus(wkeWebView handle)
{
    if (CWebView* view = Live(handle))
        view->SetFocus(false);
}

// False can mean a handle that is not live as well as an event that was not taken; this holds for
// every input call below.
bool wkeFireMouseEvent(wkeWebView handle, unsigned int message, int x, int y, unsigned int flags)
{
    CWebView* view = Live(handle);
    return view && view->MouseEvent(message, x, y, flags);
}

bool wkeFireContextMenuEvent(wkeWebView handle, int x, int y, unsigned int flags)
{
    CWebView* view = Live(handle);
    return view && view->ContextMenuEvent(x, y, flags);
}

bool wkeFireMouseWheelEvent(wkeWebView handle, int x, int y, int delta, unsigned int flags)
{
    CWebView* view = Live(handle);
    return view && view->WheelEvent(x, y, delta, flags);
}

// In the DevTools protocol "rawKeyDown" carries the key without producing text. The character has
// to come separately through wkeFireKeyPressEvent, as window messages also split the two. The
// system-key flag is ignored.
bool wkeFireKeyDownEvent(wkeWebView handle, unsigned int virtualKey, unsigned int flags, bool)
{
    CWebView* view = Live(handle);
    return view && view->KeyEvent("rawKeyDown", virtualKey, flags);
}

bool wkeFireKeyUpEvent(wkeWebView handle, unsigned int virtualKey, unsigned int flags, bool)
{
    CWebView* view = Live(handle);
    return view && view->KeyEvent("keyUp", virtualKey, flags);
}

bool wkeFireKeyPressEvent(wkeWebView handle, unsigned int charCode, unsigned int flags, bool)
{
    CWebView* view = Live(handle);
    return view && view->CharEvent(charCode, flags);
}

// A handle that is not live gives a rectangle of zeros.
wkeRect wkeGetCaretRect(wkeWebView handle)
{
    const CWebView* view = Live(handle);
    return view ? view->Caret() : wkeRect{};
}

// The expected argument count is ignored, so a function must ask jsArgCount. The kit must be
// initialized first; otherwise the binding is dropped, as it is for a null or empty name or a null
// function.
void jsBindFunction(const char* name, jsNativeFunction function, unsigned int)
{
    CWebViewRuntime* runtime = CWebViewRuntime::Instance();
    if (runtime && name && *name && function)
        runtime->Bind(name, function);
}
}
