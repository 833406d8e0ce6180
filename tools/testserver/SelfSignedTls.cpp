/*
 * Makes a key, a certificate for it and a server context, all in the constructor. A failure on the
 * way leaves the context null, so the maker has to check Context() afterwards; if only the PEM
 * copy fails, the context stays usable and the text empty. The small deleter types let unique_ptr
 * release the OpenSSL objects on each early return.
 */
#include "SelfSignedTls.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

constexpr long kValiditySeconds = 24L * 60 * 60;

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct ExtensionFree {
    void operator()(X509_EXTENSION* extension) const { X509_EXTENSION_free(extension); }
};

std::unique_ptr<X509, CertificateFree> MakeCertificate(EVP_PKEY* key)
{
    std::unique_ptr<X509, CertificateFree> certificate(X509_new());
    if (!certificate)
        return nullptr;
    X509* cert = certificate.get();
    // Versions count from 0, so 2 means X.509 v3, which the extension below needs.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Starting a day back leaves room for a client clock that runs behind.
    X509_gmtime_adj(X509_getm_notBefore(cert), -kValiditySeconds);
    X509_gmtime_adj(X509_getm_notAfter(cert), kValiditySeconds);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // The same name as subject and issuer marks it self-signed. The name is copied, so the CN must
    // be in it by now.
    X509_set_issuer_name(cert, name);
    // Names the address the tests connect to, so only the missing trust is wrong.
    std::unique_ptr<X509_EXTENSION, ExtensionFree> altName(
        X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, "IP:127.0.0.1"));
    if (!altName || X509_add_ext(cert, altName.get(), -1) != 1)
        return nullptr;
    // The signature covers the fields set above, so signing comes last.
    if (X509_sign(cert, key, EVP_sha256()) == 0)
        return nullptr;
    return certificate;
}

}  // namespace

SelfSignedTls::SelfSignedTls()
{
    std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_EC_gen("P-256"));
    if (!key)
        return;
    const auto certificate = MakeCertificate(key.get());
    if (!certificate)
        return;
    m_context = SSL_CTX_new(TLS_server_method());
    if (!m_context)
        return;
    // The context takes its own references, so the key and certificate may be freed when the
    // constructor ends.
    if (SSL_CTX_use_certificate(m_context, certificate.get()) != 1 ||
        SSL_CTX_use_PrivateKey(m_context, key.get()) != 1) {
        SSL_CTX_free(m_context);
        m_context = nullptr;
        return;
    }
    std::unique_ptr<BIO, decltype(&BIO_free)> text(BIO_new(BIO_s_mem()), BIO_free);
    if (text && PEM_write_bio_X509(text.get(), certificate.get()) == 1) {
        BUF_MEM* memory = nullptr;
        BIO_get_mem_ptr(text.get(), &memory);
        // memory belongs to the BIO, so the text is copied out before the BIO is freed.
        m_certificatePem.assign(memory->data, memory->length);
    }
}

SelfSignedTls::~SelfSignedTls()
{
    SSL_CTX_free(m_context);
}
