/*
 * Carries messages to windows through the shared window table, which knows whether a handle is
 * alive, remote or owned by another thread. Posts are wrapped in Qt events and queued; sends are
 * dispatched directly, passed to another process, or queued with a reply to wait for.
 */
#include "MessageApi.h"

#include "CWindowWnd.h"
#include "detail/CCopyDataClient.h"
#include "detail/CKitApplication.h"
#include "detail/CPostedMessage.h"
#include "detail/CSentMessage.h"
#include "detail/CWindowTable.h"

#include <QEvent>

namespace duikit {

namespace detail {

bool PostWithDeleter(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, RecordDeleter deleter)
{
    auto& table = CWindowTable::Instance();
    std::unique_ptr<QEvent> event =
        std::make_unique<CPostedMessage>(hwnd, msg, wParam, lParam, deleter, table.Pending(hwnd));
    // The event is still needed after a failed post, to disown the record before the event is
    // destroyed; the caller's unique_ptr would otherwise own it too.
    if (table.Post(hwnd, event, Qt::NormalEventPriority))
        return true;
    // Only a queued message takes the record; a failed post leaves it to the caller.
    static_cast<CPostedMessage*>(event.get())->DisownRecord();
    return false;
}

}  // namespace detail

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A null deleter marks wParam as a plain value with nothing to free.
    return detail::PostWithDeleter(hwnd, msg, wParam, lParam, nullptr);
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto& table = detail::CWindowTable::Instance();
    if (table.IsRemote(hwnd))
        return detail::CCopyDataClient::Send(table.RemoteSocket(hwnd), table.RemoteTitle(hwnd), msg, wParam, lParam);
    if (!table.IsAlive(hwnd))
        return 0;
    // Queuing to the caller's own thread would block it waiting for itself.
    if (table.OwnerThread(hwnd) == std::this_thread::get_id()) {
        CWindowWnd* window = table.Window(hwnd);
        return window ? window->Dispatch(msg, wParam, lParam) : 0;
    }
    auto reply = std::make_shared<detail::CSentMessage::Reply>();
    std::unique_ptr<QEvent> event =
        std::make_unique<detail::CSentMessage>(msg, wParam, lParam, reply, table.Pending(hwnd));
    // Waiting after a failed post could never end, as nothing would answer.
    if (!table.Post(hwnd, event, Qt::HighEventPriority))
        return 0;
    return reply->Wait();
}

void PostQuitMessage(int exitCode)
{
    if (auto* app = detail::CKitApplication::Existing())
        app->RequestQuit(exitCode);
}

bool IsWindow(HWND hwnd)
{
    auto& table = detail::CWindowTable::Instance();
    return table.IsAlive(hwnd) && !table.IsRemote(hwnd);
}

int GetQueuedMessageCount(HWND hwnd)
{
    const auto pending = detail::CWindowTable::Instance().Pending(hwnd);
    return pending ? pending->load() : 0;
}

}  // namespace duikit
