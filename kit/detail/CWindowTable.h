#pragma once

#include "KitTypes.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class QEvent;
class QObject;

namespace duikit {
class CWindowWnd;
}

namespace duikit::detail {

// Maps handles to live windows. Handles are never reused, so a message for a
// window that is gone can never reach a newer one. Posting happens under the
// table lock, and a window leaves the table before its receiver is deleted, so
// a poster never races the receiver's destruction.
class CWindowTable {
public:
    using PendingCounter = std::shared_ptr<std::atomic<int>>;

    static CWindowTable& Instance();

    HWND AddLocal(CWindowWnd* window, QObject* receiver);
    // A window of another process, reached through its socket.
    HWND AddRemote(const std::string& socketPath, const std::string& titleUtf8);
    void Remove(HWND hwnd);

    // Queues the event for the window's receiver and takes it; false (event
    // left with the caller) when the handle is not a live local window.
    bool Post(HWND hwnd, std::unique_ptr<QEvent>& event, int priority);
    PendingCounter Pending(HWND hwnd) const;

    bool IsAlive(HWND hwnd) const;
    bool IsRemote(HWND hwnd) const;
    std::thread::id OwnerThread(HWND hwnd) const;
    std::string RemoteSocket(HWND hwnd) const;
    std::string RemoteTitle(HWND hwnd) const;
    // Local windows only; call on the window's own thread.
    CWindowWnd* Window(HWND hwnd) const;
    std::vector<HWND> LocalHandles() const;

private:
    struct Entry {
        CWindowWnd* window = nullptr;
        QObject* receiver = nullptr;
        std::thread::id thread;
        PendingCounter pending;
        std::string remoteSocket;
        std::string remoteTitle;
    };

    HWND NextHandle();
    const Entry* Find(HWND hwnd) const;

    mutable std::mutex m_lock;
    std::unordered_map<std::uintptr_t, Entry> m_entries;
    std::uintptr_t m_nextId = 0x10000;
};

}  // namespace duikit::detail
