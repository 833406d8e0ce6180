#pragma once

#include "CWindowTable.h"
#include "MessageApi.h"

#include <QEvent>

namespace duikit::detail {

// One posted message in flight. It owns the record in wParam when a deleter is
// given, until a handler takes it; whatever happens to the event (delivered
// unhandled, dropped with its window, discarded at exit) frees it exactly once.
class CPostedMessage : public QEvent {
public:
    static QEvent::Type Kind();

    CPostedMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, RecordDeleter deleter,
                   CWindowTable::PendingCounter pending);
    ~CPostedMessage() override;

    void Deliver(CWindowWnd* window);
    // The post failed: the record stays with the poster.
    void DisownRecord() { m_deleter = nullptr; }

private:
    HWND m_hwnd;
    UINT m_msg;
    WPARAM m_wParam;
    LPARAM m_lParam;
    RecordDeleter m_deleter;
    CWindowTable::PendingCounter m_pending;
};

}  // namespace duikit::detail
