#pragma once

#include "HttpResult.h"
#include "KitTypes.h"

// A request's result as a window receives it: wParam carries an HttpResult*
// the receiving window owns (take it with
// std::unique_ptr<HttpResult>(reinterpret_cast<HttpResult*>(wParam))), lParam is 0.
constexpr duikit::UINT WM_HTTP_RESULT = 2026;

// A sink that posts each result to window as WM_HTTP_RESULT, so the window
// handles it on its own thread. A window that is gone by then, or that leaves
// the message to the kit's default handling, leaves the record to the kit,
// which frees it.
HttpResultSink HttpResultsToWindow(duikit::HWND window);
