/*
 * Carries a message to a window's thread and the result back through a Reply shared with the
 * sender.
 */
#include "CSentMessage.h"

#include "CWindowWnd.h"

namespace duikit::detail {

void CSentMessage::Reply::Finish(LRESULT value)
{
    std::lock_guard guard(lock);
    // The first value stands, so the destructor's 0 counts only when nothing was delivered.
    if (finished)
        return;
    result = value;
    finished = true;
    done.notify_all();
}

LRESULT CSentMessage::Reply::Wait()
{
    std::unique_lock guard(lock);
    // The flag is tested before sleeping, so a reply finished before Wait is not missed.
    done.wait(guard, [this] { return finished; });
    return result;
}

QEvent::Type CSentMessage::Kind()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

CSentMessage::CSentMessage(UINT msg, WPARAM wParam, LPARAM lParam, std::shared_ptr<Reply> reply,
                           CWindowTable::PendingCounter pending)
    : QEvent(Kind()),
      m_msg(msg),
      m_wParam(wParam),
      m_lParam(lParam),
      m_reply(std::move(reply)),
      m_pending(std::move(pending))
{
    if (m_pending)
        ++*m_pending;
}

CSentMessage::~CSentMessage()
{
    // Releases a sender whose message was dropped undelivered; without it Wait would block
    // forever.
    m_reply->Finish(0);
    if (m_pending)
        --*m_pending;
}

void CSentMessage::Deliver(CWindowWnd* window)
{
    if (window)
        m_reply->Finish(window->Dispatch(m_msg, m_wParam, m_lParam));
}

}  // namespace duikit::detail
