#pragma once

#include "CWindowTable.h"
#include "KitTypes.h"

#include <QEvent>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace duikit {
class CWindowWnd;
}

namespace duikit::detail {

// A message sent from another thread: the sender blocks on it until the
// window's thread has handled it, or until the window is gone (result 0).
class CSentMessage : public QEvent {
public:
    struct Reply {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
        LRESULT result = 0;
        void Finish(LRESULT value);
        LRESULT Wait();
    };

    static QEvent::Type Kind();

    CSentMessage(UINT msg, WPARAM wParam, LPARAM lParam, std::shared_ptr<Reply> reply,
                 CWindowTable::PendingCounter pending);
    ~CSentMessage() override;

    void Deliver(CWindowWnd* window);

private:
    UINT m_msg;
    WPARAM m_wParam;
    LPARAM m_lParam;
    std::shared_ptr<Reply> m_reply;
    CWindowTable::PendingCounter m_pending;
};

}  // namespace duikit::detail
