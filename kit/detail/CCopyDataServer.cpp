/*
 * Accepts connections on a window's socket, gathers bytes until a request is complete, answers it
 * and closes the connection. Qt's socket notifiers drive this on the event loop: the listening one
 * calls Accept, and each connection's own calls Read, which goes through Answer to Drop. Listen
 * starts the socket and may be called again for a new title. Retire ends listening and clears the
 * host, which Answer checks before it dispatches.
 */
#include "CCopyDataServer.h"

#include "CHostWidget.h"
#include "CWindowWnd.h"
#include "KitConstants.h"
#include "KitLog.h"

#include <QSocketNotifier>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace duikit::detail {

// One peer's state between reads. The list owns it by pointer, so its address stays valid for the
// notifier's callback while the list grows.
struct CCopyDataServer::Connection {
    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    std::string buffer;
};

namespace {

int ListenOn(const std::string& path)
{
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path)
        return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // bind fails when the path exists, so a file left behind is removed first.
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd, 8) == 0)
        return fd;
    close(fd);
    return -1;
}

bool SameUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    // The kernel supplies the peer's user id, so the peer's messages have no say in it.
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

}  // namespace

CCopyDataServer::CCopyDataServer(CHostWidget* host) : QObject(host), m_host(host) {}

CCopyDataServer::~CCopyDataServer()
{
    // Notifiers go before their descriptors are closed, so none watches a closed one.
    StopListening();
    for (auto& connection : m_connections) {
        delete connection->notifier;
        close(connection->fd);
    }
}

void CCopyDataServer::StopListening()
{
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    if (!m_path.empty())
        unlink(m_path.c_str());
    // Cleared along with the descriptor, so a repeated call finds nothing left to close or unlink.
    m_path.clear();
}

void CCopyDataServer::Retire()
{
    StopListening();
    // Open connections are silenced but stay in the list until the destructor, so a Read in
    // progress can still finish with its own.
    for (auto& connection : m_connections)
        connection->notifier->setEnabled(false);
    m_host = nullptr;
    deleteLater();
}

bool CCopyDataServer::Listen(const std::string& titleUtf8, const std::string& classNameUtf8)
{
    // The old socket goes first. Connections already open remain and are checked against the new
    // title.
    StopListening();
    m_title = titleUtf8;
    m_className = classNameUtf8;
    const std::string folder = SocketFolder();
    if (folder.empty())
        return false;
    const auto id = reinterpret_cast<std::uintptr_t>(m_host->Handle());
    // The process id and window handle keep windows with the same title apart.
    m_path = folder + "/" + SocketPrefix(titleUtf8) + std::to_string(getpid()) + "-" + std::to_string(id) + ".sock";
    m_fd = ListenOn(m_path);
    if (m_fd < 0) {
        KitLog(L"no socket for a window of this title; other processes cannot find it");
        m_path.clear();
        return false;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { Accept(); });
    return true;
}

void CCopyDataServer::Accept()
{
    const int fd = accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    if (!SameUser(fd)) {
        close(fd);
        return;
    }
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    connection->notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    Connection* raw = connection.get();
    connect(connection->notifier, &QSocketNotifier::activated, this, [this, raw] { Read(raw); });
    m_connections.push_back(std::move(connection));
}

void CCopyDataServer::Read(Connection* connection)
{
    char chunk[4096];
    const ssize_t n = recv(connection->fd, chunk, sizeof chunk, 0);
    // The peer closed or the read failed, so a partial request is discarded.
    if (n <= 0)
        return Drop(connection);
    connection->buffer.append(chunk, static_cast<size_t>(n));
    CopyDataRequest request;
    const long used = DecodeRequest(connection->buffer, request);
    // 0 means the request is still incomplete: the bytes stay in the buffer for the next call. A
    // negative result gets a default reply without reaching the window.
    if (used == 0)
        return;
    const CopyDataReply reply = used < 0 ? CopyDataReply{} : Answer(request);
    const std::string bytes = EncodeReply(reply);
    send(connection->fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    // One request per connection; the pointer is dead after this.
    Drop(connection);
}

CopyDataReply CCopyDataServer::Answer(const CopyDataRequest& request)
{
    // Checked before the probe, so a probe succeeds only for the right window. An empty class name
    // matches any class.
    if (request.title != m_title || (!request.className.empty() && request.className != m_className))
        return CopyDataReply{ReplyStatus::NotThisWindow, 0};
    if (request.msg == kProbeMessage)
        return CopyDataReply{ReplyStatus::Handled, 0};
    if (request.msg != WM_COPYDATA)
        return CopyDataReply{ReplyStatus::Refused, 0};
    COPYDATASTRUCT block;
    block.dwData = static_cast<UINT_PTR>(request.dwData);
    block.cbData = static_cast<DWORD>(request.data.size());
    // Points into the request, so the window must copy whatever it wants to keep after Dispatch
    // returns.
    block.lpData = request.data.empty() ? nullptr : request.data.data();
    CWindowWnd* window = m_host ? m_host->Window() : nullptr;
    const LRESULT result =
        window ? window->Dispatch(WM_COPYDATA, static_cast<WPARAM>(request.wParam), reinterpret_cast<LPARAM>(&block))
               : 0;
    return CopyDataReply{ReplyStatus::Handled, result};
}

void CCopyDataServer::Drop(Connection* connection)
{
    const auto it = std::find_if(m_connections.begin(), m_connections.end(),
                                 [connection](const auto& owned) { return owned.get() == connection; });
    // A connection that is no longer listed has been dropped already.
    if (it == m_connections.end())
        return;
    // Called from the notifier's own signal: it may only go on a later turn.
    (*it)->notifier->setEnabled(false);
    (*it)->notifier->deleteLater();
    close((*it)->fd);
    m_connections.erase(it);
}

}  // namespace duikit::detail
