/*
 * Computes SHA-256 digests of bytes in memory and of files, and recognises ELF files by their
 * first four bytes. Files are opened through ReadOnlyFile, which refuses a link as the last part
 * of the path and closes the descriptor at the end of its scope. File contents are hashed block by
 * block, so memory use does not grow with the file.
 */
#include "FileDigest.h"

#include "RetryIo.h"

#include <openssl/evp.h>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// The literal is split because a hex escape takes in every hex digit that follows, and the E of
// ELF is one.
constexpr std::string_view kElfMagic("\x7f"
                                     "ELF",
                                     4);
constexpr std::size_t kBlockSize = 64 * 1024;

struct MdCtxFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path) : m_fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)) {}
    ~ReadOnlyFile()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // Bytes read (0 at the end), or -1 on an error.
    ssize_t Read(char* into, std::size_t size) { return platform::ReadSome(m_fd, into, size); }

private:
    int m_fd;
};

}  // namespace

Sha256Digest Sha256Of(std::string_view bytes)
{
    Sha256Digest digest{};
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
    return digest;
}

std::optional<Sha256Digest> Sha256OfFile(const std::string& path, const std::function<bool()>& shouldStop)
{
    ReadOnlyFile file(path);
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> context(EVP_MD_CTX_new());
    if (!file.IsOpen() || !context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    std::unique_ptr<char[]> block(new char[kBlockSize]);
    for (;;) {
        // Asked before each block, the first included. An empty function means no stopping, and a
        // stop gives the same nullopt as a read error.
        if (shouldStop && shouldStop())
            return std::nullopt;
        const ssize_t got = file.Read(block.get(), kBlockSize);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        EVP_DigestUpdate(context.get(), block.get(), static_cast<std::size_t>(got));
    }
    Sha256Digest digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1 || length != digest.size())
        return std::nullopt;
    return digest;
}

bool StartsWithElfMagic(std::string_view bytes)
{
    return bytes.starts_with(kElfMagic);
}

bool IsElfFile(const std::string& path)
{
    ReadOnlyFile file(path);
    char head[4];
    // A file shorter than four bytes fails the size comparison and is not ELF.
    return file.IsOpen() && file.Read(head, sizeof head) == static_cast<ssize_t>(sizeof head) &&
           StartsWithElfMagic(std::string_view(head, sizeof head));
}
