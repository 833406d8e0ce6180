/*
 * Holds a stop request as a flag that stays set once requested, so a SleepFor begun after the
 * request returns false at once.
 */
#include "UpdateStopSignal.h"

void UpdateStopSignal::Request()
{
    {
        std::lock_guard lock(m_mutex);
        m_requested = true;
    }
    m_wake.notify_all();
}

bool UpdateStopSignal::Requested() const
{
    std::lock_guard lock(m_mutex);
    return m_requested;
}

bool UpdateStopSignal::SleepFor(std::chrono::milliseconds delay)
{
    std::unique_lock lock(m_mutex);
    return !m_wake.wait_for(lock, delay, [this] { return m_requested; });
}
