#pragma once

#include <functional>

// Runs the UI thread's loop for a while from code that has no loop of its own
// (start-up checks, tests): until done() is true or the time is up.
namespace duikit {

// True when done() became true before timeoutMs passed.
bool PumpMessagesUntil(const std::function<bool()>& done, int timeoutMs);
// Delivers what is queued now, including deferred deletions, and returns.
void PumpPendingMessages();

}  // namespace duikit
