/*
 * Hands out window handles and looks up what stands behind them, for windows of this process and
 * of others. Local entries hold a window, its event receiver, its thread and a pending counter;
 * remote ones hold only a socket path and a title. Public methods that touch the entries take
 * m_lock, and the private helpers rely on their caller holding it, since the mutex cannot be
 * locked twice by one thread.
 */
#include "CWindowTable.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

namespace duikit::detail {

namespace {
std::uintptr_t Key(HWND hwnd)
{
    return reinterpret_cast<std::uintptr_t>(hwnd);
}
}  // namespace

CWindowTable& CWindowTable::Instance()
{
    static CWindowTable table;
    return table;
}

// The first handle is 0x10004, the next 0x10008.
HWND CWindowTable::NextHandle()
{
    // Ids step by 4 so a handle never looks like a small integer or a flag value.
    m_nextId += 4;
    return reinterpret_cast<HWND>(m_nextId);
}

HWND CWindowTable::AddLocal(CWindowWnd* window, QObject* receiver)
{
    std::lock_guard guard(m_lock);
    const HWND hwnd = NextHandle();
    // The thread that adds the window is recorded as its owner, so call this on the window's own
    // thread.
    m_entries[Key(hwnd)] =
        Entry{window, receiver, std::this_thread::get_id(), std::make_shared<std::atomic<int>>(0), {}, {}};
    return hwnd;
}

HWND CWindowTable::AddRemote(const std::string& socketPath, const std::string& titleUtf8)
{
    std::lock_guard guard(m_lock);
    // One socket keeps one handle: adding it again returns the existing one and leaves its stored
    // title unchanged.
    for (const auto& [key, entry] : m_entries)
        if (entry.remoteSocket == socketPath)
            return reinterpret_cast<HWND>(key);
    const HWND hwnd = NextHandle();
    m_entries[Key(hwnd)] = Entry{nullptr, nullptr, {}, nullptr, socketPath, titleUtf8};
    return hwnd;
}

void CWindowTable::Remove(HWND hwnd)
{
    std::lock_guard guard(m_lock);
    m_entries.erase(Key(hwnd));
}

// The pointer is good only while the lock is held, as Remove may erase the entry afterwards.
const CWindowTable::Entry* CWindowTable::Find(HWND hwnd) const
{
    const auto it = m_entries.find(Key(hwnd));
    return it == m_entries.end() ? nullptr : &it->second;
}

bool CWindowTable::Post(HWND hwnd, std::unique_ptr<QEvent>& event, int priority)
{
    std::lock_guard guard(m_lock);
    const Entry* entry = Find(hwnd);
    // Remote entries have no receiver, so they are refused here as well.
    if (!entry || !entry->receiver)
        return false;
    // Qt's queue owns the event from here on, and the caller's pointer is left empty.
    QCoreApplication::postEvent(entry->receiver, event.release(), priority);
    return true;
}

CWindowTable::PendingCounter CWindowTable::Pending(HWND hwnd) const
{
    std::lock_guard guard(m_lock);
    const Entry* entry = Find(hwnd);
    // Null for unknown and remote handles. The counter is shared, so events still holding it may
    // outlive the entry.
    return entry ? entry->pending : nullptr;
}

bool CWindowTable::IsAlive(HWND hwnd) const
{
    std::lock_guard guard(m_lock);
    return Find(hwnd) != nullptr;
}

bool CWindowTable::IsRemote(HWND hwnd) const
{
    std::lock_guard guard(m_lock);
    const Entry* entry = Find(hwnd);
    return entry && !entry->remoteSocket.empty();
}

std::thread::id CWindowTable::OwnerThread(HWND hwnd) const
{
    std::lock_guard guard(m_lock);
    const Entry* entry = Find(hwnd);
    // Unknown and remote handles give the default id, which matches no running thread.
    return entry ? entry->thread : std::thread::id{};
}

std::string CWindowTable::RemoteSocket(HWND hwnd) const
{
    std::lock_guard guard(m_lock);
    const Entry* entry = Find(hwnd);
    return entry ? entry->remoteSocket : std::string{};
}

std::string CWindowTable::RemoteTitle(HWND hwnd) const
{
    std::lock_guard guard(m_lock);
    const Entry* entry = Find(hwnd);
    return entry ? entry->remoteTitle : std::string{};
}

CWindowWnd* CWindowTable::Window(HWND hwnd) const
{
    std::lock_guard guard(m_lock);
    const Entry* entry = Find(hwnd);
    return entry ? entry->window : nullptr;
}

std::vector<HWND> CWindowTable::LocalHandles() const
{
    std::lock_guard guard(m_lock);
    std::vector<HWND> handles;
    for (const auto& [key, entry] : m_entries)
        if (entry.window)
            handles.push_back(reinterpret_cast<HWND>(key));
    // Creation order, so searches answer the oldest match first.
    std::sort(handles.begin(), handles.end());
    return handles;
}

}  // namespace duikit::detail
