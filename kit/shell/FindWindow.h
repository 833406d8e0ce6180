#pragma once

#include "KitTypes.h"

// Finds a top-level window by its title (and window class, when given):
// first among this process's windows, then among those other processes of
// the same user registered (titled top-level kit windows do so by
// themselves). A handle of another process's window serves SendMessage with
// WM_COPYDATA only. Sockets left by processes that died are removed on the
// way. Null when no window answers.
namespace duikit {

HWND FindWindow(const wchar_t* className, const wchar_t* title);

}  // namespace duikit
