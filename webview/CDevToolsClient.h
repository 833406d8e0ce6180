#pragma once

#include <json/value.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QSocketNotifier;

// A client of the browser's debugging protocol over its pipe: JSON messages,
// each ended by a NUL byte. Commands get increasing ids and their answer
// comes back to the callback given with them; events go to one handler. All
// of it runs on the thread that made the client (the socket is watched by
// that thread's event loop), so handlers may send, and may even end the
// client.
class CDevToolsClient {
public:
    // error is null on success.
    using Reply = std::function<void(const Json::Value& result, const Json::Value& error)>;
    using EventHandler =
        std::function<void(const std::string& method, const Json::Value& params, const std::string& sessionId)>;
    using ClosedHandler = std::function<void()>;

    CDevToolsClient(int channel, EventHandler onEvent, ClosedHandler onClosed);
    ~CDevToolsClient();
    CDevToolsClient(const CDevToolsClient&) = delete;
    CDevToolsClient& operator=(const CDevToolsClient&) = delete;

    void Send(const std::string& method, const Json::Value& params = Json::objectValue,
              const std::string& sessionId = {}, Reply reply = {});

private:
    void OnReadable();
    void OnWritable();
    void Flush();
    void Dispatch(const std::string& text);
    void Close();

    const int m_channel;
    EventHandler m_onEvent;
    ClosedHandler m_onClosed;
    std::unique_ptr<QSocketNotifier> m_readNotifier;
    std::unique_ptr<QSocketNotifier> m_writeNotifier;
    std::string m_incoming;
    std::string m_outgoing;
    long m_nextId = 1;
    std::map<long, Reply> m_replies;
    bool m_closed = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
