#pragma once

#include "CopyDataProtocol.h"

#include <QObject>

#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

namespace duikit::detail {

class CHostWidget;

// Lets other processes of the same user find a titled top-level window and
// send it WM_COPYDATA: a socket "<runtime>/wnd-<title hash>-<pid>-<id>.sock"
// served on the UI thread. Only WM_COPYDATA is delivered; peers of other
// users are refused. The socket file goes away with the window.
class CCopyDataServer : public QObject {
public:
    explicit CCopyDataServer(CHostWidget* host);
    ~CCopyDataServer() override;

    // (Re)listens under the title; false when no socket could be made.
    bool Listen(const std::string& titleUtf8, const std::string& classNameUtf8);
    const std::string& SocketPath() const { return m_path; }
    // The window is gone: the socket disappears now, this object on a later
    // loop turn (it may be answering a message right now).
    void Retire();

private:
    struct Connection;
    void StopListening();
    void Accept();
    void Read(Connection* connection);
    CopyDataReply Answer(const CopyDataRequest& request);
    void Drop(Connection* connection);

    CHostWidget* m_host;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::string m_path;
    std::string m_title;
    std::string m_className;
    std::vector<std::unique_ptr<Connection>> m_connections;
};

}  // namespace duikit::detail
