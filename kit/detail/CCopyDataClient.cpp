/*
 * Sends one request over a Unix socket and waits for one reply, on a fresh connection each time.
 * Send packs the window message into a request and Exchange carries it: connect, write everything,
 * read the reply, decode it. The socket does not block, so waiting happens in poll, and a single
 * deadline covers both writing and reading.
 */
#include "CCopyDataClient.h"

#include "KitConstants.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace duikit::detail {

namespace {

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Never negative, because poll takes a negative timeout as waiting forever.
    return left > 0 ? static_cast<int>(left) : 0;
}

bool WaitFor(int fd, short events, Clock::time_point deadline)
{
    pollfd entry{fd, events, 0};
    int ready = 0;
    do {
        // The time left is worked out again after a signal, so interruptions do not extend the
        // deadline.
        ready = poll(&entry, 1, RemainingMs(deadline));
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

bool SendAll(int fd, const std::string& bytes, Clock::time_point deadline)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (!WaitFor(fd, POLLOUT, deadline))
            return false;
        // A stream socket may take only part of the bytes, so the loop resumes after those sent.
        // MSG_NOSIGNAL turns a vanished receiver into an error instead of a SIGPIPE that would end
        // the process.
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (n > 0)
            sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReceiveReply(int fd, std::string& bytes, Clock::time_point deadline)
{
    char chunk[64];
    while (bytes.size() < 16) {
        if (!WaitFor(fd, POLLIN, deadline))
            return false;
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        // The peer closed before a full reply arrived.
        if (n == 0)
            return false;
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (n > 0)
            bytes.append(chunk, static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

CCopyDataClient::Outcome CCopyDataClient::Exchange(const std::string& socketPath, const CopyDataRequest& request,
                                                   CopyDataReply& reply)
{
    sockaddr_un address{};
    // The path must leave room for its terminating zero, which the copy below includes.
    if (socketPath.size() >= sizeof address.sun_path)
        return Outcome::Failed;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Outcome::Failed;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // Read before close, which may overwrite errno. A refused connection means the file is
        // there without a listener; ENOENT means the file is gone.
        const bool stale = errno == ECONNREFUSED || errno == ENOENT;
        close(fd);
        return stale ? Outcome::Stale : Outcome::Failed;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(kDeadlineMs);
    std::string answer;
    // The steps run in order and stop at the first failure, so the reply is decoded only after
    // enough bytes came in.
    const bool ok = SendAll(fd, EncodeRequest(request), deadline) && ReceiveReply(fd, answer, deadline) &&
                    DecodeReply(answer, reply);
    close(fd);
    return ok ? Outcome::Answered : Outcome::Failed;
}

LRESULT CCopyDataClient::Send(const std::string& socketPath, const std::string& titleUtf8, UINT msg, WPARAM wParam,
                              LPARAM lParam)
{
    // Only WM_COPYDATA crosses processes: its data travels as a copy.
    if (msg != WM_COPYDATA)
        return 0;
    CopyDataRequest request;
    request.title = titleUtf8;
    request.msg = msg;
    request.wParam = wParam;
    // A null lParam is sent as a request without data.
    if (const auto* block = reinterpret_cast<const COPYDATASTRUCT*>(lParam)) {
        if (block->cbData > kMaxCopyDataBytes)
            return 0;
        request.dwData = block->dwData;
        if (block->lpData && block->cbData > 0)
            request.data.assign(static_cast<const char*>(block->lpData), block->cbData);
    }
    CopyDataReply reply;
    // Failures return 0, so a caller cannot tell them from a receiver that answered 0.
    if (Exchange(socketPath, request, reply) != Outcome::Answered || reply.status != ReplyStatus::Handled)
        return 0;
    return static_cast<LRESULT>(reply.result);
}

}  // namespace duikit::detail
