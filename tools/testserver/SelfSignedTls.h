#pragma once

#include <string>

typedef struct ssl_ctx_st SSL_CTX;

// A TLS server context with a key and certificate made up on the spot
// (P-256, self-signed, subject and alternative name 127.0.0.1). No client
// trusts it, which is exactly what the tests need; nothing touches the disk.
class SelfSignedTls {
public:
    SelfSignedTls();
    ~SelfSignedTls();
    SelfSignedTls(const SelfSignedTls&) = delete;
    SelfSignedTls& operator=(const SelfSignedTls&) = delete;

    // Null when OpenSSL could not make the key or certificate.
    SSL_CTX* Context() const { return m_context; }
    // The certificate in PEM form, for a client told to trust this server.
    const std::string& CertificatePem() const { return m_certificatePem; }

private:
    SSL_CTX* m_context = nullptr;
    std::string m_certificatePem;
};
