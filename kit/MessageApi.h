#pragma once

#include "KitTypes.h"

#include <memory>

// Messages between threads and windows.
//
// Posting is safe from any thread; messages to one window arrive in the order
// they were posted. SendMessage calls the window directly when the caller is on
// the window's thread, and otherwise blocks until the window has handled it; a
// sent message overtakes messages already posted. A caller blocked in
// SendMessage must not hold anything the UI thread waits for.
//
// Records: a message posted with a std::unique_ptr carries an owned record in
// wParam. A handler that handles the message (does not pass it on to the kit's
// default handling) owns the record from then on and frees it. A record whose
// message reaches the default handling, whose window is gone before delivery,
// or whose post fails, is freed by the kit - always exactly once.
namespace duikit {

using RecordDeleter = void (*)(WPARAM);

namespace detail {
bool PostWithDeleter(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, RecordDeleter deleter);
}

// False when hwnd is no live window of this process; a plain wParam is then
// still the caller's.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

template <class T>
bool PostMessage(HWND hwnd, UINT msg, std::unique_ptr<T> record, LPARAM lParam = 0)
{
    const auto wParam = reinterpret_cast<WPARAM>(record.get());
    const RecordDeleter deleter = [](WPARAM raw) { delete reinterpret_cast<T*>(raw); };
    if (!detail::PostWithDeleter(hwnd, msg, wParam, lParam, deleter))
        return false;
    record.release();  // the queued message owns it now
    return true;
}

// The handler's result; 0 when hwnd is no window or it is destroyed before
// handling. WM_COPYDATA also reaches windows of other processes (FindWindow).
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

// Ends CPaintManagerUI::MessageLoop (and any modal loop running inside it).
// Any thread.
void PostQuitMessage(int exitCode);

// Any thread. True for live windows of this process only.
bool IsWindow(HWND hwnd);
// Messages posted to hwnd and not yet delivered.
int GetQueuedMessageCount(HWND hwnd);

}  // namespace duikit
