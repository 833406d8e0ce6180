/*
 * Runs Qt timers under keys of owner and id and reports each tick through one callback. Two maps,
 * from key to timer and back, are changed together so that either side can be looked up.
 */
#include "CTimerSet.h"

#include <QTimerEvent>

#include <algorithm>

namespace duikit::detail {

namespace {
constexpr UINT kMinimumInterval = 10;
}

CTimerSet::CTimerSet(Callback callback) : m_callback(std::move(callback)) {}

void CTimerSet::Start(const void* owner, UINT_PTR id, UINT milliseconds)
{
    Stop(owner, id);
    const int timer = startTimer(static_cast<int>(std::max(milliseconds, kMinimumInterval)), Qt::PreciseTimer);
    // Qt returns 0 when no timer could be started; the key then stays unset.
    if (timer == 0)
        return;
    m_byKey[{owner, id}] = timer;
    m_byTimer[timer] = {owner, id};
}

bool CTimerSet::Stop(const void* owner, UINT_PTR id)
{
    const auto it = m_byKey.find({owner, id});
    if (it == m_byKey.end())
        return false;
    killTimer(it->second);
    m_byTimer.erase(it->second);
    m_byKey.erase(it);
    return true;
}

void CTimerSet::StopAll(const void* owner)
{
    // Keys sort by owner first, so an owner's timers are adjacent and start at its lowest possible
    // id.
    for (auto it = m_byKey.lower_bound({owner, 0}); it != m_byKey.end() && it->first.first == owner;) {
        killTimer(it->second);
        m_byTimer.erase(it->second);
        it = m_byKey.erase(it);
    }
}

void CTimerSet::Clear()
{
    for (const auto& [timer, key] : m_byTimer)
        killTimer(timer);
    m_byTimer.clear();
    m_byKey.clear();
}

void CTimerSet::timerEvent(QTimerEvent* event)
{
    const auto it = m_byTimer.find(event->timerId());
    if (it == m_byTimer.end())
        return;
    // Copied because the callback may stop or restart this timer, which erases the entry.
    const Key key = it->second;
    m_callback(key.first, key.second);
}

}  // namespace duikit::detail
