/*
 * Seals and opens small strings with a key that is rebuilt on every call. ObtainKey reads the
 * machine id and the user's secret file and derives the key from both; Protect lets it create a
 * missing secret, Unprotect does not. Both then run AES-256-GCM over the same layout of header,
 * nonce, ciphertext and tag. Any failure comes back as an empty optional, without a reason.
 */
#include "DataProtection.h"

#include "PrivateFolder.h"
#include "RetryIo.h"
#include "XdgFolders.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr unsigned char kMagic[] = {0x89, 'P', 'V', 'P'};
constexpr unsigned char kVersion = 1;
constexpr size_t kHeaderSize = sizeof(kMagic) + 1;
// This is GCM's default nonce length in OpenSSL, so no call is needed to set it.
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr size_t kSecretSize = 32;
// The cipher calls count in int.
constexpr size_t kLargestPlain = std::numeric_limits<int>::max() - kTagSize;
// Goes into the key derivation: with any other text here, blobs sealed earlier would no longer
// open.
constexpr std::string_view kKeyInfo = "pictavo data protection v1";

// Key material that is wiped when it goes out of scope.
struct KeyBytes {
    std::array<unsigned char, 32> bytes{};
    // A plain memset could be dropped by the compiler, since the memory is about to die.
    ~KeyBytes() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

struct KeyContextFree {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};

const unsigned char* Bytes(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

unsigned char* Bytes(std::string& text)
{
    return reinterpret_cast<unsigned char*>(text.data());
}

std::string SecretFolder()
{
    return XdgDataHome() + "/pictavo-protect";
}

std::string SecretFile()
{
    return SecretFolder() + "/secret";
}

std::optional<std::string> ReadIdFile(const char* path)
{
    std::ifstream in(path);
    std::string id;
    // Reads the first word only, so the line feed at the end is not part of the id; a blank file
    // counts as having none.
    if (!(in >> id))
        return std::nullopt;
    return id;
}

std::optional<std::string> ReadMachineId()
{
    const char* configured = std::getenv("PICTAVO_MACHINE_ID_FILE");
    // A configured file replaces the system ones outright: if it cannot be read, there is no
    // fallback.
    if (configured && *configured)
        return ReadIdFile(configured);
    if (auto id = ReadIdFile("/etc/machine-id"))
        return id;
    return ReadIdFile("/var/lib/dbus/machine-id");
}

// Only Missing lets ObtainKey create a secret. Unusable stops it, so a file that exists but fails
// the checks is not replaced.
enum class SecretState { Loaded, Missing, Unusable };

SecretState LoadSecret(KeyBytes& secret)
{
    const int fd = open(SecretFile().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? SecretState::Missing : SecretState::Unusable;
    struct stat info {};
    // The checks run on the open descriptor, not on the path, so they apply to the very file that
    // is read. The mask 077 turns down 0640, for example, and accepts 0600.
    const bool usable = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
                        (info.st_mode & 077) == 0 && info.st_size == static_cast<off_t>(kSecretSize) &&
                        ReadFully(fd, secret.bytes.data(), kSecretSize);
    close(fd);
    return usable ? SecretState::Loaded : SecretState::Unusable;
}

// Best effort: a failure here is ignored by CreateSecret, which has its link by then.
void SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Writes a fresh secret beside the final name and links it into place, so a
// reader never sees half a file and two first uses racing keep one secret.
bool CreateSecret()
{
    KeyBytes secret;
    if (RAND_bytes(secret.bytes.data(), kSecretSize) != 1)
        return false;
    // mkostemp writes the final name into this string. The file lies in the secret's own folder
    // because a hard link cannot cross file systems.
    std::string temporary = SecretFolder() + "/secret.XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = fchmod(fd, 0600) == 0 && WriteAll(fd, secret.bytes.data(), kSecretSize) && fsync(fd) == 0;
    close(fd);
    // Unlike rename, link does not replace an existing file. EEXIST means another first use got
    // there sooner, which counts as success: its secret is the one to use.
    const bool linked = written && (link(temporary.c_str(), SecretFile().c_str()) == 0 || errno == EEXIST);
    unlink(temporary.c_str());
    if (linked)
        SyncFolder(SecretFolder());
    return linked;
}

// The secret is the input key and the machine id the salt, so a change in either gives a different
// key. The tests are for > 0 because these OpenSSL calls report failure with zero or a negative
// value.
bool DeriveKey(const KeyBytes& secret, const std::string& machineId, KeyBytes& key)
{
    std::unique_ptr<EVP_PKEY_CTX, KeyContextFree> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
    size_t length = key.bytes.size();
    return ctx && EVP_PKEY_derive_init(ctx.get()) > 0 && EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) > 0 &&
           EVP_PKEY_CTX_set1_hkdf_salt(ctx.get(), Bytes(machineId), static_cast<int>(machineId.size())) > 0 &&
           EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), secret.bytes.data(), static_cast<int>(kSecretSize)) > 0 &&
           EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), Bytes(kKeyInfo), static_cast<int>(kKeyInfo.size())) > 0 &&
           EVP_PKEY_derive(ctx.get(), key.bytes.data(), &length) > 0 && length == key.bytes.size();
}

bool ObtainKey(bool createSecret, KeyBytes& key)
{
    const std::optional<std::string> machineId = ReadMachineId();
    if (!machineId)
        return false;
    if (createSecret && EnsureFolderTree(XdgDataHome()) != 0)
        return false;
    if (createSecret ? EnsurePrivateFolder(SecretFolder()) != 0 : CheckPrivateFolder(SecretFolder()) != 0)
        return false;
    KeyBytes secret;
    SecretState state = LoadSecret(secret);
    // Loading again, instead of keeping the bytes just generated, picks up whichever secret won
    // the race and puts it through the same checks.
    if (state == SecretState::Missing && createSecret && CreateSecret())
        state = LoadSecret(secret);
    return state == SecretState::Loaded && DeriveKey(secret, *machineId, key);
}

std::string Header()
{
    std::string header(reinterpret_cast<const char*>(kMagic), sizeof(kMagic));
    header += static_cast<char>(kVersion);
    return header;
}

}  // namespace

// Compares the magic bytes but not the version, so a blob with another version byte answers true
// here although Unprotect turns it down. Input shorter than the magic gives false.
bool HasProtectionHeader(std::string_view bytes)
{
    return bytes.substr(0, sizeof(kMagic)) == std::string_view(reinterpret_cast<const char*>(kMagic), sizeof(kMagic));
}

std::optional<std::string> Protect(std::string_view plain)
{
    KeyBytes key;
    // The size test comes first, so text that is too long fails before a secret is created for it.
    if (plain.size() > kLargestPlain || !ObtainKey(true, key))
        return std::nullopt;

    std::string blob = Header();
    // Ten bytes of text make a blob of 5 + 12 + 10 + 16 = 43 bytes. The pointers below stay valid
    // only while the blob is not resized again.
    blob.resize(kHeaderSize + kNonceSize + plain.size() + kTagSize);
    unsigned char* nonce = Bytes(blob) + kHeaderSize;
    unsigned char* cipher = nonce + kNonceSize;
    unsigned char* tag = cipher + plain.size();
    // The key is the same from call to call, so each blob needs a nonce of its own; repeating one
    // under the same key breaks GCM.
    if (RAND_bytes(nonce, kNonceSize) != 1)
        return std::nullopt;

    CipherContext ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    // The update with a null output feeds in the header as authenticated data and must precede the
    // text. GCM does not pad, so the ciphertext is as long as the text, and the tag exists only
    // after the final step.
    const bool sealed =
        ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes.data(), nonce) == 1 &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &length, Bytes(blob), kHeaderSize) == 1 &&
        EVP_EncryptUpdate(ctx.get(), cipher, &length, Bytes(plain), static_cast<int>(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx.get(), cipher + length, &length) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1;
    if (!sealed)
        return std::nullopt;
    return blob;
}

std::optional<std::string> Unprotect(std::string_view blob)
{
    // The smallest blob, 33 bytes, holds an empty text. This test also keeps the subtraction for
    // cipherSize from wrapping and its cast to int in range.
    if (blob.size() < kHeaderSize + kNonceSize + kTagSize || blob.size() > kLargestPlain ||
        blob.substr(0, kHeaderSize) != Header())
        return std::nullopt;
    KeyBytes key;
    if (!ObtainKey(false, key))
        return std::nullopt;

    const unsigned char* nonce = Bytes(blob) + kHeaderSize;
    const unsigned char* cipher = nonce + kNonceSize;
    const size_t cipherSize = blob.size() - kHeaderSize - kNonceSize - kTagSize;
    // A copy, because the control call takes a non-const pointer.
    std::string tag(blob.substr(blob.size() - kTagSize));
    std::string plain(cipherSize, '\0');

    CipherContext ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    // The tag has to be set before the final step, which does the comparison. Until that succeeds,
    // the text already written to plain is unverified.
    const bool opened =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes.data(), nonce) == 1 &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &length, Bytes(blob), kHeaderSize) == 1 &&
        EVP_DecryptUpdate(ctx.get(), Bytes(plain), &length, cipher, static_cast<int>(cipherSize)) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, Bytes(tag)) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), Bytes(plain) + length, &length) == 1;
    if (!opened) {
        // Wipes the unverified text, which must not reach the caller.
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}

}  // namespace platform
