#pragma once

#include <string_view>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

// One accepted client socket, plain or TLS. Reads and writes are bounded by
// socket time-outs so a silent peer cannot hold a server thread for long.
class ServerConnection {
public:
    // tls null: plain HTTP.
    ServerConnection(int socket, SSL_CTX* tls);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // Completes the TLS handshake; always true for plain connections.
    bool Handshake();
    // Bytes read, 0 at end of stream, negative on error or time-out.
    long Read(char* buffer, unsigned long capacity);
    bool WriteAll(std::string_view data);
    // Ends the connection with a reset instead of an orderly close.
    void Reset();

private:
    int m_socket;
    SSL* m_ssl = nullptr;
    bool m_reset = false;
};
