/*
 * Serves prepared HTTP or HTTPS replies on a loopback port. Start opens the listener and a thread
 * running AcceptLoop, which gives each accepted socket its own thread running Serve; Serve reads
 * one request, records it and lets Answer choose the reply. The query's "mode" decides first, then
 * the method, then the path. m_mutex guards what callers and connection threads share: the replies
 * set from outside, the recorded requests, the open sockets and the thread list. Stop ends and
 * joins the threads, and the destructor calls it.
 */
#include "LocalHttpServer.h"

#include "SelfSignedTls.h"
#include "ServerConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

namespace {

constexpr int kAcceptPollMilliseconds = 50;
constexpr size_t kChunkBytes = 64 * 1024;

std::string StatusText(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// A negative length leaves out Content-Length, so only the close tells the client where the body
// ends. extra must hold whole header lines, each ending in "\r\n".
std::string Head(int status, const std::string& contentType, long length, const std::string& extra = {})
{
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) + "\r\n";
    head += "Content-Type: " + contentType + "\r\n";
    if (length >= 0)
        head += "Content-Length: " + std::to_string(length) + "\r\n";
    return head + extra + "Connection: close\r\n\r\n";
}

void Reply(ServerConnection& connection, int status, const std::string& contentType, const std::string& body,
           const std::string& extra = {})
{
    if (connection.WriteAll(Head(status, contentType, static_cast<long>(body.size()), extra)))
        connection.WriteAll(body);
}

std::string HtmlPage(int status)
{
    return "<html><body><h1>" + std::to_string(status) + " " + StatusText(status) + "</h1></body></html>";
}

}  // namespace

LocalHttpServer::LocalHttpServer(bool tls) : m_useTls(tls) {}

LocalHttpServer::~LocalHttpServer()
{
    Stop();
}

std::string LocalHttpServer::CertificatePem() const
{
    return m_tls ? m_tls->CertificatePem() : std::string();
}

// Each letter depends only on its position, so a received copy can be compared with a fresh one: i
// = 0 gives 'a', i = 1 gives 'h'. The i / 251 term shifts the 26-letter cycle: at i = 251, (1757 +
// 1) % 26 is 16, which is 'q' instead of 'p'.
std::string LocalHttpServer::PatternBytes(size_t count)
{
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return bytes;
}

bool LocalHttpServer::Start()
{
    // A TLS write to a client that has gone would otherwise end the whole process.
    std::signal(SIGPIPE, SIG_IGN);
    if (m_useTls) {
        m_tls = std::make_unique<SelfSignedTls>();
        if (!m_tls->Context())
            return false;
    }
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname reads it back for BaseUrl.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_listener, 64) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(m_listener);
        m_listener = -1;
        return false;
    }
    m_port = ntohs(address.sin_port);
    m_stopping = false;
    m_acceptThread = std::thread(&LocalHttpServer::AcceptLoop, this);
    return true;
}

void LocalHttpServer::Stop()
{
    // Without a listener there is no thread to join, so a second call does nothing.
    if (m_listener < 0)
        return;
    m_stopping = true;
    // The accept thread goes first: after this join no socket or connection thread can be added.
    // It can take a poll interval to notice m_stopping.
    m_acceptThread.join();
    close(m_listener);
    m_listener = -1;

    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        // The shutdown wakes threads blocked on a client, so the joins need not wait for socket
        // timeouts.
        for (int socket : m_openSockets)
            shutdown(socket, SHUT_RDWR);
        // Moved out so the joins run without the lock: Serve takes m_mutex at its end and could
        // not finish otherwise.
        threads.swap(m_connectionThreads);
    }
    for (auto& thread : threads)
        thread.join();
}

std::string LocalHttpServer::BaseUrl() const
{
    return std::string(m_useTls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port);
}

// An empty text brings back DefaultVersionReply.
void LocalHttpServer::SetVersionReply(std::string json)
{
    std::lock_guard lock(m_mutex);
    m_versionReply = std::move(json);
}

void LocalHttpServer::SetPackage(std::string bytes)
{
    std::lock_guard lock(m_mutex);
    m_package = std::move(bytes);
}

// The path is matched whole and without the query. Answer looks at the version and "/pack/" paths
// first, so a page set for one of those is not served.
void LocalHttpServer::SetPage(const std::string& path, std::string html, int status)
{
    std::lock_guard lock(m_mutex);
    m_pages[path] = {status, std::move(html)};
}

std::vector<ReceivedRequest> LocalHttpServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::string LocalHttpServer::DefaultVersionReply() const
{
    return R"({"success":true,"errmsg":"","result":{"version":"1.0.0.3","pack_url":")" + BaseUrl() +
           R"(/pack/Update.zip"}})";
}

void LocalHttpServer::AcceptLoop()
{
    while (!m_stopping) {
        pollfd waiting{m_listener, POLLIN, 0};
        // The timeout makes the loop look at m_stopping again even when no client comes.
        if (poll(&waiting, 1, kAcceptPollMilliseconds) <= 0)
            continue;
        const int socket = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        std::lock_guard lock(m_mutex);
        m_openSockets.insert(socket);
        m_connectionThreads.emplace_back(&LocalHttpServer::Serve, this, socket);
    }
}

void LocalHttpServer::Serve(int socket)
{
    {
        // The enclosing scope makes the connection's destructor run before the socket is closed
        // below.
        ServerConnection connection(socket, m_tls ? m_tls->Context() : nullptr);
        if (connection.Handshake()) {
            if (auto request = ReceivedRequest::ReadFrom(connection)) {
                {
                    // Recorded before the answer goes out, so a client that has its reply finds
                    // its request in Requests().
                    std::lock_guard lock(m_mutex);
                    m_requests.push_back(*request);
                }
                Answer(connection, *request);
            }
        }
    }
    // Erase and close share one lock; otherwise Stop could shut down a descriptor number the
    // system had already given to another socket.
    std::lock_guard lock(m_mutex);
    m_openSockets.erase(socket);
    close(socket);
}

void LocalHttpServer::Answer(ServerConnection& connection, const ReceivedRequest& request)
{
    // A mode overrides method and path; an unknown one falls through to the normal replies.
    const auto mode = request.query.count("mode") ? request.query.at("mode") : std::string();
    if (mode == "404" || mode == "500") {
        const int status = std::stoi(mode);
        return Reply(connection, status, "text/html", HtmlPage(status));
    }
    if (mode == "notjson")
        return Reply(connection, 200, "text/html", HtmlPage(200));
    if (mode == "wrongtypes")
        return Reply(connection, 200, "application/json",
                     R"({"success":true,"errmsg":"","result":{"version":2,"pack_url":["not","text"]}})");
    // Points back to itself, so a client that follows redirects never reaches a page.
    if (mode == "loop")
        return Reply(connection, 302, "text/html", {}, "Location: " + request.path + "?mode=loop\r\n");
    if (mode == "redirect")
        return Reply(connection, 302, "text/html", {}, "Location: " + request.query.at("to") + "\r\n");
    if (mode == "reset")
        return connection.Reset();
    // Announces 65536 bytes but sends 32768 before the connection ends.
    if (mode == "truncated") {
        const std::string body = PatternBytes(kChunkBytes);
        if (connection.WriteAll(Head(200, "application/octet-stream", static_cast<long>(body.size()))))
            connection.WriteAll(std::string_view(body).substr(0, body.size() / 2));
        return;
    }
    if (mode == "endless") {
        if (!connection.WriteAll(Head(200, "application/octet-stream", -1)))
            return;
        const std::string chunk = PatternBytes(kChunkBytes);
        // Runs until the server stops or a write fails, for instance because the client has gone.
        while (!m_stopping && connection.WriteAll(chunk)) {}
        return;
    }

    if (request.method == "POST")
        return Reply(connection, 200, "application/json", R"({"success":true,"errmsg":"","result":{}})");
    if (request.path == "/Soft/Sys/GetNewVersion") {
        std::string reply;
        {
            std::lock_guard lock(m_mutex);
            reply = m_versionReply;
        }
        return Reply(connection, 200, "application/json", reply.empty() ? DefaultVersionReply() : reply);
    }
    if (request.path.rfind("/pack/", 0) == 0) {
        std::string package;
        {
            std::lock_guard lock(m_mutex);
            package = m_package;
        }
        return Reply(connection, 200, "application/zip", package);
    }
    {
        std::unique_lock lock(m_mutex);
        if (const auto page = m_pages.find(request.path); page != m_pages.end()) {
            // The page is copied so the lock can go before the reply; a slow client would
            // otherwise hold up every thread that needs it.
            const auto [status, html] = page->second;
            lock.unlock();
            return Reply(connection, status, "text/html; charset=utf-8", html);
        }
    }
    if (auto page = m_signIn.Answer(request, BaseUrl()))
        return Reply(connection, page->status, page->contentType, page->body);
    if (request.path == "/bytes") {
        const std::string bytes = PatternBytes(static_cast<size_t>(request.QueryNumber("count", 0)));
        const bool announce = request.QueryNumber("announce", 1) != 0;
        const auto delay = std::chrono::milliseconds(request.QueryNumber("delay_ms", 0));
        if (!connection.WriteAll(
                Head(200, "application/octet-stream", announce ? static_cast<long>(bytes.size()) : -1)))
            return;
        // With count=100000 this sends 65536 and then 34464 bytes, pausing delay_ms after each.
        // The counter below rises only when all chunks were written, which includes a count of 0.
        for (size_t sent = 0; sent < bytes.size(); sent += kChunkBytes) {
            if (m_stopping || !connection.WriteAll(std::string_view(bytes).substr(sent, kChunkBytes)))
                return;
            std::this_thread::sleep_for(delay);
        }
        ++m_wholeByteBodies;
        return;
    }
    Reply(connection, 404, "text/html", HtmlPage(404));
}
