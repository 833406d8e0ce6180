/*
 * Guards two flags with one mutex; several Sets before a Wait merge into one wake-up.
 */
#include "AutoResetEvent.h"

void AutoResetEvent::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_signalled = true;
    }
    m_changed.notify_one();
}

bool AutoResetEvent::Wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_signalled || m_closed; });
    // Closing wins over a signal still pending, so that signal lets nobody through.
    if (m_closed)
        return false;
    m_signalled = false;
    return true;
}

void AutoResetEvent::Close()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
    }
    m_changed.notify_all();
}
