/*
 * Moves whole buffers through descriptors by looping over read and write. ReadFully and ReadToEnd
 * go through ReadSome, which has already retried interrupted calls, so a negative count there is a
 * real failure. WriteAll handles EINTR in its own loop.
 */
#include "RetryIo.h"

#include <unistd.h>

namespace platform {

bool WriteAll(int fd, const void* data, std::size_t size)
{
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, next, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        if (written == 0) {
            errno = EIO;
            return false;
        }
        next += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool ReadFully(int fd, void* data, std::size_t size)
{
    char* next = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ReadSome(fd, next, size);
        if (got < 0)
            return false;
        if (got == 0) {
            errno = 0;
            return false;
        }
        next += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

ssize_t ReadSome(int fd, void* data, std::size_t size)
{
    return RetryOnInterrupt([&] { return read(fd, data, size); });
}

int ReadToEnd(int fd, std::string& content)
{
    constexpr std::size_t kChunk = 64 * 1024;
    for (;;) {
        // The string grows by a full chunk before each read and is cut back to what arrived: with
        // 10 bytes held and 100 read, it goes to 65546 and then to 110.
        const std::size_t had = content.size();
        content.resize(had + kChunk);
        const ssize_t got = ReadSome(fd, content.data() + had, kChunk);
        // Saved before the resize, so no later call can change errno.
        const int error = got < 0 ? errno : 0;
        content.resize(had + static_cast<std::size_t>(got > 0 ? got : 0));
        if (got <= 0)
            return error;
    }
}

}  // namespace platform
