#pragma once

#include "KitTypes.h"

#include <string>

// Posted to a request's target window when its transfer has ended; wParam
// carries an HttpResult* the receiving window owns (take it with
// std::unique_ptr<HttpResult>(reinterpret_cast<HttpResult*>(wParam))), lParam is 0.
constexpr duikit::UINT WM_HTTP_RESULT = 2026;

// The outcome of one asynchronous request. It carries no status: a failed
// transfer delivers whatever body arrived, often nothing.
struct HttpResult {
    std::string reply;
    int requestId = -1;
    int userValue = 0;
};
