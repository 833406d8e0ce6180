/*
 * Wraps a window handle in a sink that posts results to it.
 */
#include "HttpResultWindow.h"

#include "MessageApi.h"

HttpResultSink HttpResultsToWindow(duikit::HWND window)
{
    return [window](std::unique_ptr<HttpResult> result) {
        duikit::PostMessage(window, WM_HTTP_RESULT, std::move(result));
    };
}
