#pragma once

#include "CopyDataProtocol.h"

#include <string>

namespace duikit::detail {

// The sending side of WM_COPYDATA between processes. Every exchange has a
// deadline, so a hung receiver cannot hang the sender.
class CCopyDataClient {
public:
    enum class Outcome { Answered, Stale, Failed };
    static constexpr int kDeadlineMs = 5000;

    // Stale: nobody listens on the socket any more (its process is gone).
    static Outcome Exchange(const std::string& socketPath, const CopyDataRequest& request, CopyDataReply& reply);
    static LRESULT Send(const std::string& socketPath, const std::string& titleUtf8, UINT msg, WPARAM wParam,
                        LPARAM lParam);
};

}  // namespace duikit::detail
