#pragma once

#include "KitTypes.h"

#include <QObject>

#include <functional>
#include <map>
#include <utility>

namespace duikit::detail {

// Timers keyed by (owner, id); starting a running key restarts it. Intervals
// below 10 ms are raised to 10 ms, the resolution the layouts were made for.
class CTimerSet : public QObject {
public:
    using Callback = std::function<void(const void* owner, UINT_PTR id)>;

    explicit CTimerSet(Callback callback);

    void Start(const void* owner, UINT_PTR id, UINT milliseconds);
    bool Stop(const void* owner, UINT_PTR id);
    void StopAll(const void* owner);
    void Clear();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    using Key = std::pair<const void*, UINT_PTR>;
    std::map<Key, int> m_byKey;
    std::map<int, Key> m_byTimer;
    Callback m_callback;
};

}  // namespace duikit::detail
