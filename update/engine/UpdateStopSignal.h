#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// Tells the update thread to stop at its next safe point. Waits of the thread
// go through SleepFor, so a stop request cuts them short instead of keeping a
// closed window's process alive for seconds.
class UpdateStopSignal {
public:
    void Request();
    bool Requested() const;
    // True when the whole delay passed without a stop request.
    bool SleepFor(std::chrono::milliseconds delay);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested = false;
};
