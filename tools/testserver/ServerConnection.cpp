/*
 * Gives one accepted socket, plain or TLS, the same read and write calls. The destructor ends the
 * sending side but does not close the socket; the owner does that afterwards.
 */
#include "ServerConnection.h"

#include <openssl/ssl.h>

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

constexpr int kSocketTimeoutSeconds = 5;

}  // namespace

ServerConnection::ServerConnection(int socket, SSL_CTX* tls) : m_socket(socket)
{
    const timeval timeout{kSocketTimeoutSeconds, 0};
    // A timeout shows up as a failed read or write, so a silent client cannot hold its thread
    // forever.
    setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(m_socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (tls) {
        m_ssl = SSL_new(tls);
        if (m_ssl)
            SSL_set_fd(m_ssl, m_socket);
    }
}

ServerConnection::~ServerConnection()
{
    if (m_ssl) {
        // After Reset the orderly goodbye is left out, as the client would see it before the
        // reset.
        if (!m_reset)
            SSL_shutdown(m_ssl);
        SSL_free(m_ssl);
    }
    if (!m_reset)
        shutdown(m_socket, SHUT_WR);
}

bool ServerConnection::Handshake()
{
    return !m_ssl || SSL_accept(m_ssl) == 1;
}

long ServerConnection::Read(char* buffer, unsigned long capacity)
{
    if (m_ssl)
        return SSL_read(m_ssl, buffer, static_cast<int>(capacity));
    return recv(m_socket, buffer, capacity, 0);
}

bool ServerConnection::WriteAll(std::string_view data)
{
    // One write may take only part of the data: if 4 of 10 bytes go, the next round sends the
    // other 6.
    while (!data.empty()) {
        const long put = m_ssl ? SSL_write(m_ssl, data.data(), static_cast<int>(data.size()))
                               : send(m_socket, data.data(), data.size(), MSG_NOSIGNAL);
        if (put <= 0)
            return false;
        data.remove_prefix(static_cast<size_t>(put));
    }
    return true;
}

void ServerConnection::Reset()
{
    // Lingering with a time of 0 makes the owner's later close drop unsent data and send a TCP
    // reset.
    const linger abort{1, 0};
    setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    m_reset = true;
}
