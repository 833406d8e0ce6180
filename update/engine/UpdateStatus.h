#pragma once

#include <string>

// The status record the update thread hands to the updater window. The window
// owns every record it receives and frees it.
constexpr unsigned WM_UPDATE_STATUS = 0x0400 + 1002;  // WM_USER + 1002, that is 2026

enum UpdateStatusKind : int {
    kUpdateStatusDownload = 1,
    kUpdateStatusStep = 2,
    kUpdateStatusFailure = 3,
    kUpdateStatusSuccess = 4,
};

struct UpdateStatus {
    int kind = kUpdateStatusStep;
    int percent = 0;
    std::wstring text;
};
