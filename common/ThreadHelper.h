#pragma once

#include <thread>

// Base of objects that own one worker thread. A subclass tells its thread to
// end through a flag of its own, then calls Join; the destructor never joins,
// so a subclass must have joined (or never started) before it is destroyed.
class ThreadHelper {
public:
    ThreadHelper() = default;
    virtual ~ThreadHelper();
    ThreadHelper(const ThreadHelper&) = delete;
    ThreadHelper& operator=(const ThreadHelper&) = delete;

    // Starts Run on a new thread; on failure prints "create thread error! \r\n"
    // to standard output and returns false. False, too, once a thread was started.
    bool Start();
    // Waits without limit for the thread to end; false when there is none.
    bool Join();
    bool IsStarted() const { return m_thread.joinable(); }

protected:
    // The thread body; called on the worker thread only.
    virtual void Run() = 0;

private:
    std::thread m_thread;
};
