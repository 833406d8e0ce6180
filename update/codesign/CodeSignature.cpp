/*
 * Signs files and byte strings with Ed25519 through OpenSSL, and checks such signatures. Signing
 * cuts off an existing trailer, signs the bytes before it and appends a new trailer with their
 * length, the public key and the signature; SignFile wraps SignBytes in reading and replacing the
 * file. Checking parses the trailer, compares its signer with the expected one and then verifies
 * the signature over the bytes the trailer covers. Failures come back as status values or empty
 * optionals.
 */
#include "CodeSignature.h"

#include "RetryIo.h"
#include "TextEncoding.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// These deleters let unique_ptr free the OpenSSL objects on early returns too.
struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
using BioPtr = std::unique_ptr<BIO, BioFree>;

// An empty file gives an empty string; nullopt means that it could not be opened or read to its
// end, and a partial read is discarded.
std::optional<std::string> ReadWholeFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string contents;
    const int error = platform::ReadToEnd(fd, contents);
    close(fd);
    if (error != 0)
        return std::nullopt;
    return contents;
}

// Writes a sibling temporary file and renames it over path, so a crash or a
// full disk never leaves a half-signed program behind.
bool ReplaceFile(const std::string& path, std::string_view contents)
{
    struct stat original {};
    if (stat(path.c_str(), &original) != 0)
        return false;
    // The temporary file lies in the same folder because rename replaces a file atomically only
    // within one file system. mkstemp writes the final name into this string.
    std::string temporary = path + ".signing-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return false;
    // mkstemp creates the file for its owner only, so the original mode is copied; the mask drops
    // the file type, 0100755 becoming 0755. fsync comes before the rename, so that the new name
    // does not refer to data not yet on disk.
    const bool written =
        platform::WriteAll(fd, contents) && fchmod(fd, original.st_mode & 07777) == 0 && fsync(fd) == 0;
    // close stands first so that it runs even when writing failed; rename is reached only if both
    // went well.
    if (close(fd) != 0 || !written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

PkeyPtr LoadEd25519PrivateKey(const std::string& pem)
{
    // The BIO reads directly from pem's memory, so pem must outlive it.
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio)
        return nullptr;
    PkeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    // PEM text can just as well hold an RSA or EC key, which is refused here.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return nullptr;
    return key;
}

bool Sign(EVP_PKEY* key, std::string_view data, SignatureBytes& signature)
{
    MdCtxPtr context(EVP_MD_CTX_new());
    std::size_t length = signature.size();
    // Ed25519 does its own hashing, so no digest is named and the data is passed in one call.
    // length goes in as the buffer's size and must come back unchanged.
    return context && EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key) == 1 &&
           EVP_DigestSign(context.get(), signature.data(), &length, reinterpret_cast<const unsigned char*>(data.data()),
                          data.size()) == 1 &&
           length == signature.size();
}

bool SignatureMatches(const SignatureTrailer& trailer, std::string_view signedBytes)
{
    // The key comes from the trailer itself, so a match only proves that the holder of that key
    // signed the bytes. Whether it is the right key is for the caller to compare.
    PkeyPtr key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, trailer.signer.data(), trailer.signer.size()));
    MdCtxPtr context(EVP_MD_CTX_new());
    return key && context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
           EVP_DigestVerify(context.get(), trailer.signature.data(), trailer.signature.size(),
                            reinterpret_cast<const unsigned char*>(signedBytes.data()), signedBytes.size()) == 1;
}

std::string_view BytesBeforeTrailer(std::string_view contents, const SignatureTrailer& trailer)
{
    return contents.substr(0, trailer.signedLength);
}

}  // namespace

SignStatus SignBytes(std::string_view bytes, const std::string& privateKeyPem, std::string& signedBytes)
{
    PkeyPtr key = LoadEd25519PrivateKey(privateKeyPem);
    if (!key)
        return SignStatus::BadKey;
    std::string_view unsignedBytes = bytes;
    // If 1000 bytes were signed before, signing again covers the same 1000 bytes and not the old
    // trailer after them.
    if (const std::optional<SignatureTrailer> old = ParseTrailer(bytes))
        unsignedBytes = BytesBeforeTrailer(bytes, *old);

    SignatureTrailer trailer;
    trailer.signedLength = unsignedBytes.size();
    std::size_t keyLength = trailer.signer.size();
    // The public key is derived from the private one, so the signer named in the trailer always
    // belongs to the signature beside it.
    if (EVP_PKEY_get_raw_public_key(key.get(), trailer.signer.data(), &keyLength) != 1 ||
        keyLength != trailer.signer.size() || !Sign(key.get(), unsignedBytes, trailer.signature))
        return SignStatus::BadKey;
    const auto block = EncodeTrailer(trailer);
    // Built apart and moved at the end: signedBytes is untouched on failure, and bytes may even be
    // a view of it.
    std::string result(unsignedBytes);
    result.append(block.data(), block.size());
    signedBytes = std::move(result);
    return SignStatus::Signed;
}

SignStatus SignFile(const std::wstring& path, const std::string& privateKeyPem)
{
    const std::string narrowPath = platform::WideToUtf8(path);
    const std::optional<std::string> contents = ReadWholeFile(narrowPath);
    // The key is tried even when the file is unreadable, so a bad key is reported as BadKey in
    // either case.
    if (!contents)
        return LoadEd25519PrivateKey(privateKeyPem) ? SignStatus::Unreadable : SignStatus::BadKey;
    std::string signedBytes;
    if (const SignStatus status = SignBytes(*contents, privateKeyPem, signedBytes); status != SignStatus::Signed)
        return status;
    if (!ReplaceFile(narrowPath, signedBytes))
        return SignStatus::WriteFailed;
    return SignStatus::Signed;
}

std::optional<SignerKey> ReadSigner(const std::wstring& path)
{
    const std::optional<std::string> contents = ReadWholeFile(platform::WideToUtf8(path));
    if (!contents)
        return std::nullopt;
    const std::optional<SignatureTrailer> trailer = ParseTrailer(*contents);
    if (!trailer || !SignatureMatches(*trailer, BytesBeforeTrailer(*contents, *trailer)))
        return std::nullopt;
    return trailer->signer;
}

SignatureStatus VerifyContents(std::string_view contents, const SignerKey& expectedSigner)
{
    const std::optional<SignatureTrailer> trailer = ParseTrailer(contents);
    if (!trailer)
        return SignatureStatus::Unsigned;
    // Compared before the signature is verified, so OtherSigner says nothing about whether that
    // signature matches.
    if (trailer->signer != expectedSigner)
        return SignatureStatus::OtherSigner;
    if (!SignatureMatches(*trailer, BytesBeforeTrailer(contents, *trailer)))
        return SignatureStatus::BadSignature;
    return SignatureStatus::Valid;
}

SignatureStatus VerifyFile(const std::wstring& path, const SignerKey& expectedSigner)
{
    const std::optional<std::string> contents = ReadWholeFile(platform::WideToUtf8(path));
    if (!contents)
        return SignatureStatus::Unreadable;
    return VerifyContents(*contents, expectedSigner);
}
