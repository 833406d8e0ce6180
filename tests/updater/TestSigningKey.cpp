/*
 * Generates a new Ed25519 key with OpenSSL on each call and returns it as unencrypted PEM text, or
 * an empty string when generating or writing the key fails.
 */
#include "TestSigningKey.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

std::string MakeThrowawayKeyPem()
{
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                        EVP_PKEY_CTX_free);
    EVP_PKEY* raw = nullptr;
    if (!context || EVP_PKEY_keygen_init(context.get()) <= 0 || EVP_PKEY_keygen(context.get(), &raw) <= 0)
        return {};
    // Ownership starts here because raw stays null until key generation has succeeded.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(raw, EVP_PKEY_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> text(BIO_new(BIO_s_mem()), BIO_free);
    if (!PEM_write_bio_PrivateKey(text.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr))
        return {};
    // The buffer belongs to the BIO and has no terminating zero to rely on, so it is copied by
    // length before text is destroyed.
    BUF_MEM* memory = nullptr;
    BIO_get_mem_ptr(text.get(), &memory);
    return std::string(memory->data, memory->length);
}
