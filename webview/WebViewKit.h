#pragma once

// The web-view kit's entry points as the plugin exports them (C linkage, found
// by name). Texts are wide (one code point per wchar_t); every call and every
// callback happens on the user-interface thread, the thread that started the
// kit and runs the Qt event loop.
#include <cstdint>

// Entry points are the only symbols the plugin exports.
#define WKE_API __attribute__((visibility("default")))

extern "C" {

struct wkeWebViewData;
using wkeWebView = wkeWebViewData*;
struct jsCallState;
using jsExecState = jsCallState*;
// A script value seen by a bound function: 0 is undefined, anything else names
// an argument of the call in progress.
using jsValue = std::int64_t;

struct wkeSettings;

// The view's current image: premultiplied 0xAARRGGBB pixels, row by row.
struct wkeViewImage {
    int width;
    int height;
    int bytesPerLine;
    const std::uint32_t* pixels;
};

struct wkeRect {
    int x;
    int y;
    int w;
    int h;
};

enum wkeLoadingResult { WKE_LOADING_SUCCEEDED = 0, WKE_LOADING_FAILED = 1, WKE_LOADING_CANCELED = 2 };

enum wkeNavigationType {
    WKE_NAVIGATION_LINK_CLICK = 0,
    WKE_NAVIGATION_FORM_SUBMIT = 1,
    WKE_NAVIGATION_BACK_FORWARD = 2,
    WKE_NAVIGATION_RELOAD = 3,
    WKE_NAVIGATION_FORM_RESUBMIT = 4,
    WKE_NAVIGATION_OTHER = 5,
};

using wkeTitleChangedCallback = void (*)(wkeWebView view, void* param, const wchar_t* title);
using wkeURLChangedCallback = void (*)(wkeWebView view, void* param, const wchar_t* url);
using wkeLoadingFinishCallback = void (*)(wkeWebView view, void* param, const wchar_t* url, int result,
                                          const wchar_t* reason);
// True lets the navigation go on.
using wkeNavigationCallback = bool (*)(wkeWebView view, void* param, int navigationType, const wchar_t* url);
// The rectangle of the image that changed.
using wkePaintUpdatedCallback = void (*)(wkeWebView view, void* param, const wkeViewImage* image, int x, int y, int cx,
                                         int cy);
using jsNativeFunction = jsValue (*)(jsExecState es);

// False when no browser to drive is installed; the kit then makes no views.
WKE_API bool wkeInitializeEx(const wkeSettings* settings);
// Ends every view and the browser and removes the browser's profile.
WKE_API void wkeShutdown();
// Bound functions answer pages whose origin's host (with its port, when the
// address names one) is one of the hosts allowed here; others are ignored.
WKE_API void wkeAllowBindingHost(const wchar_t* host);

WKE_API wkeWebView wkeCreateWebView();
WKE_API void wkeDestroyWebView(wkeWebView view);
WKE_API void wkeSetUserAgent(wkeWebView view, const wchar_t* userAgent);
WKE_API void wkeOnTitleChanged(wkeWebView view, wkeTitleChangedCallback callback, void* param);
WKE_API void wkeOnURLChanged(wkeWebView view, wkeURLChangedCallback callback, void* param);
WKE_API void wkeOnLoadingFinish(wkeWebView view, wkeLoadingFinishCallback callback, void* param);
WKE_API void wkeOnNavigation(wkeWebView view, wkeNavigationCallback callback, void* param);
WKE_API void wkeOnPaintUpdated(wkeWebView view, wkePaintUpdatedCallback callback, void* param);
// Null until the page has painted once.
WKE_API const wkeViewImage* wkeGetViewDC(wkeWebView view);
WKE_API int wkeGetCursorInfoType(wkeWebView view);

WKE_API void wkeLoadURLW(wkeWebView view, const wchar_t* url);
WKE_API void wkeReload(wkeWebView view);
WKE_API void wkeRunJSW(wkeWebView view, const wchar_t* script);
WKE_API void wkeResize(wkeWebView view, int width, int height);
WKE_API void wkeSetFocus(wkeWebView view);
WKE_API void wkeKillFocus(wkeWebView view);
// Input in view coordinates with window-message numbers, key flags and
// virtual-key codes; each answers whether the page took the event.
WKE_API bool wkeFireMouseEvent(wkeWebView view, unsigned int message, int x, int y, unsigned int flags);
WKE_API bool wkeFireContextMenuEvent(wkeWebView view, int x, int y, unsigned int flags);
WKE_API bool wkeFireMouseWheelEvent(wkeWebView view, int x, int y, int delta, unsigned int flags);
WKE_API bool wkeFireKeyDownEvent(wkeWebView view, unsigned int virtualKey, unsigned int flags, bool systemKey);
WKE_API bool wkeFireKeyUpEvent(wkeWebView view, unsigned int virtualKey, unsigned int flags, bool systemKey);
WKE_API bool wkeFireKeyPressEvent(wkeWebView view, unsigned int charCode, unsigned int flags, bool systemKey);
WKE_API wkeRect wkeGetCaretRect(wkeWebView view);

// A global script function of that name in every page of every view; the page
// may pass any number of arguments, argCount is what the function expects.
WKE_API void jsBindFunction(const char* name, jsNativeFunction function, unsigned int argCount);
WKE_API jsValue jsArg(jsExecState es, int index);
WKE_API int jsArgCount(jsExecState es);
// Valid until the bound function returns; undefined reads as "".
WKE_API const wchar_t* jsToTempStringW(jsExecState es, jsValue value);
WKE_API jsValue jsUndefined();
}

// Every entry point, for a binding that resolves them by name:
// X(name) once per entry point.
// clang-format off
#define PICTAVO_WEBVIEW_ENTRY_POINTS(X)                                                                         \
    X(wkeInitializeEx) X(wkeShutdown) X(wkeAllowBindingHost) X(wkeCreateWebView) X(wkeDestroyWebView)            \
    X(wkeSetUserAgent) X(wkeOnTitleChanged) X(wkeOnURLChanged) X(wkeOnLoadingFinish) X(wkeOnNavigation)         \
    X(wkeOnPaintUpdated) X(wkeGetViewDC) X(wkeGetCursorInfoType) X(wkeLoadURLW) X(wkeReload) X(wkeRunJSW)       \
    X(wkeResize) X(wkeSetFocus) X(wkeKillFocus) X(wkeFireMouseEvent) X(wkeFireContextMenuEvent)                 \
    X(wkeFireMouseWheelEvent) X(wkeFireKeyDownEvent) X(wkeFireKeyUpEvent) X(wkeFireKeyPressEvent)               \
    X(wkeGetCaretRect) X(jsBindFunction) X(jsArg) X(jsArgCount) X(jsToTempStringW) X(jsUndefined)
// clang-format on
