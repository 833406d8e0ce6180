#pragma once

#include <condition_variable>
#include <mutex>

// A wake-up signal: each Set lets one Wait through and is remembered when no
// one waits yet. Close makes every present and later Wait fail, which is how a
// waiting worker learns that it should end.
class AutoResetEvent {
public:
    void Set();
    // True when signalled, false once closed; never times out.
    bool Wait();
    void Close();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_signalled = false;
    bool m_closed = false;
};
