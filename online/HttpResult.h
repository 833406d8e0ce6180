#pragma once

#include <functional>
#include <memory>
#include <string>

// The outcome of one asynchronous request. It carries no status: a failed
// transfer delivers whatever body arrived, often nothing.
struct HttpResult {
    std::string reply;
    int requestId = -1;
    int userValue = 0;
};

// Where a request's result goes once its transfer has ended: called exactly
// once, on the request's worker thread, and the record is the sink's from
// then on. A window hands it on to its own thread (HttpResultsToWindow); the
// manager itself knows nothing of windows.
using HttpResultSink = std::function<void(std::unique_ptr<HttpResult>)>;
