#pragma once

#include <string>

// The outcome of one HTTP exchange. code: 200 success; another positive value
// is the HTTP status, or the libcurl error number when the transfer failed or
// no response arrived; -1 a local failure (no handle, missing folder, file not
// writable, rename failed, download stopped); -2 the target stayed busy.
// message: the library's text for its result, or the reason of a local failure.
struct CurlResult {
    int code = -1;
    std::string message;
};
