#include "NamedMutex.h"

#include "RetryIo.h"
#include "RuntimeFolder.h"
#include "TextEncoding.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

bool IsSafeInFileName(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '{' || byte == '}' || byte == '-' || byte == '_' || byte == '.';
}

// '%' itself is escaped, so the mapping stays one-to-one.
std::string EscapeForFileName(std::wstring_view name)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char byte : WideToUtf8(name)) {
        if (IsSafeInFileName(byte)) {
            escaped += static_cast<char>(byte);
        } else {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0x0F];
        }
    }
    return escaped;
}

}  // namespace

NamedMutex::NamedMutex(std::wstring_view name)
{
    std::string folder;
    m_error = PrepareRuntimeFolder(folder);
    if (m_error != 0)
        return;
    m_lockFile = folder + "/" + EscapeForFileName(name) + ".lock";

    m_fd = open(m_lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        m_error = errno;
        return;
    }
    if (RetryOnInterrupt([this] { return flock(m_fd, LOCK_EX | LOCK_NB); }) == 0) {
        m_state = State::Created;
    } else if (errno == EWOULDBLOCK) {
        m_state = State::AlreadyExists;
    } else {
        m_error = errno;
    }
}

NamedMutex::~NamedMutex()
{
    // The file stays: removing it would let a newcomer lock a fresh file
    // while a waiter still holds the old one open.
    if (m_fd >= 0)
        close(m_fd);
}

}  // namespace platform
