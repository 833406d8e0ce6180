/*
 * Queues one window message as an event and counts itself as pending from construction to
 * destruction.
 */
#include "CPostedMessage.h"

#include "CWindowWnd.h"

namespace duikit::detail {

QEvent::Type CPostedMessage::Kind()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

CPostedMessage::CPostedMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, RecordDeleter deleter,
                               CWindowTable::PendingCounter pending)
    : QEvent(Kind()),
      m_hwnd(hwnd),
      m_msg(msg),
      m_wParam(wParam),
      m_lParam(lParam),
      m_deleter(deleter),
      m_pending(std::move(pending))
{
    if (m_pending)
        ++*m_pending;
}

CPostedMessage::~CPostedMessage()
{
    // Null once a handler took the record or the poster kept it.
    if (m_deleter)
        m_deleter(m_wParam);
    if (m_pending)
        --*m_pending;
}

void CPostedMessage::Deliver(CWindowWnd* window)
{
    if (!window)
        return;
    // Stays false when a handler took the message. Without a window this point is not reached, so
    // the destructor still frees the record.
    bool reachedDefault = false;
    window->Dispatch(m_msg, m_wParam, m_lParam, &reachedDefault);
    // A handler that handled the message owns its record from here on.
    if (!reachedDefault)
        m_deleter = nullptr;
}

}  // namespace duikit::detail
