/*
 * Exchanges NUL-ended JSON messages over one non-blocking socket. Send queues a serialised command
 * in m_outgoing and writes at once; what the socket does not take waits for the write notifier.
 * OnReadable drains the socket into m_incoming, and Dispatch hands a whole message either to the
 * reply stored under its id or to the event handler. A handler may destroy the client, so
 * OnReadable checks a shared flag before it touches members again.
 */
#include "CDevToolsClient.h"

#include <json/reader.h>
#include <json/writer.h>

#include <QSocketNotifier>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr size_t kReadChunk = 256 * 1024;

std::string Serialise(const Json::Value& message)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, message);
}

bool Parse(const std::string& text, Json::Value& message)
{
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    return reader->parse(text.data(), text.data() + text.size(), &message, nullptr);
}

}  // namespace

CDevToolsClient::CDevToolsClient(int channel, EventHandler onEvent, ClosedHandler onClosed)
    : m_channel(channel),
      m_onEvent(std::move(onEvent)),
      m_onClosed(std::move(onClosed)),
      m_readNotifier(std::make_unique<QSocketNotifier>(channel, QSocketNotifier::Read)),
      m_writeNotifier(std::make_unique<QSocketNotifier>(channel, QSocketNotifier::Write))
{
    // A socket is writable nearly all the time, so this stays off until Flush leaves bytes behind;
    // otherwise it would keep waking the event loop.
    m_writeNotifier->setEnabled(false);
    QObject::connect(m_readNotifier.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
    QObject::connect(m_writeNotifier.get(), &QSocketNotifier::activated, [this] { OnWritable(); });
}

CDevToolsClient::~CDevToolsClient()
{
    *m_alive = false;
}

void CDevToolsClient::Send(const std::string& method, const Json::Value& params, const std::string& sessionId,
                           Reply reply)
{
    if (m_closed)
        return;
    Json::Value message;
    const long id = m_nextId++;
    message["id"] = static_cast<Json::Int64>(id);
    message["method"] = method;
    message["params"] = params;
    if (!sessionId.empty())
        message["sessionId"] = sessionId;
    if (reply)
        m_replies.emplace(id, std::move(reply));
    m_outgoing += Serialise(message);
    m_outgoing.push_back('\0');
    Flush();
}

void CDevToolsClient::Flush()
{
    while (!m_outgoing.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error, which ends in Close, instead
        // of a SIGPIPE.
        const ssize_t sent = ::send(m_channel, m_outgoing.data(), m_outgoing.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            m_outgoing.erase(0, static_cast<size_t>(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        m_outgoing.clear();
        return Close();
    }
    m_writeNotifier->setEnabled(!m_outgoing.empty());
}

void CDevToolsClient::OnWritable()
{
    Flush();
}

void CDevToolsClient::OnReadable()
{
    // This copy keeps the flag readable after a handler has destroyed the client.
    const std::shared_ptr<bool> alive = m_alive;
    char buffer[kReadChunk];
    for (;;) {
        const ssize_t got = ::read(m_channel, buffer, sizeof buffer);
        if (got > 0) {
            m_incoming.append(buffer, static_cast<size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        Close();
        break;
    }
    size_t start = 0;
    // If the buffer holds A, NUL, B, NUL, C, this dispatches A and B, and the erase below leaves C
    // to wait for its remaining bytes.
    for (size_t end; *alive && (end = m_incoming.find('\0', start)) != std::string::npos; start = end + 1)
        Dispatch(m_incoming.substr(start, end - start));
    if (*alive)
        m_incoming.erase(0, start);
}

void CDevToolsClient::Dispatch(const std::string& text)
{
    Json::Value message;
    if (!Parse(text, message) || !message.isObject())
        return;
    if (message.isMember("id")) {
        const auto found = m_replies.find(static_cast<long>(message["id"].asInt64()));
        if (found == m_replies.end())
            return;
        Reply reply = std::move(found->second);
        // The entry goes before the reply runs, since the reply may send a new command, which
        // changes m_replies, or end the client.
        m_replies.erase(found);
        reply(message["result"], message["error"]);
        return;
    }
    m_onEvent(message["method"].asString(), message["params"], message["sessionId"].asString());
}

void CDevToolsClient::Close()
{
    if (m_closed)
        return;
    // Set before the handler runs, so a Send from it does nothing and a second Close reports
    // nothing.
    m_closed = true;
    m_readNotifier->setEnabled(false);
    m_writeNotifier->setEnabled(false);
    m_replies.clear();
    if (m_onClosed)
        m_onClosed();
}
