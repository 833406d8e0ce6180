#pragma once

#include "HttpResult.h"

#include <string>

// One asynchronous request, made by CHttpMgr::PostRequest and owned by its
// worker thread from then on.
struct HttpRequest {
    std::string url;
    std::string body;  // already form-encoded
    int requestId = -1;
    int methodFlag = 0;  // 0 POST, anything else GET
    int userValue = 0;   // handed back unchanged in the result
    HttpResultSink resultSink;
};
