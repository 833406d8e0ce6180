#pragma once

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

// Reading and writing file descriptors so that a signal never costs a
// transfer: a call that a signal interrupts (EINTR) is made again, and a short
// read or write carries on where it stopped. Failures leave errno set, as the
// system calls do.
//
// WriteAll, ReadFully, ReadSome and RetryOnInterrupt are async-signal-safe:
// they call nothing but read, write or the given call, allocate nothing and
// take no lock, so a signal handler may use them (the crash handler writes its
// report with WriteAll). ReadToEnd allocates and is not.
namespace platform {

// Writes every byte. False on an error, with errno telling which; a write that
// accepts nothing counts as EIO, so a full device cannot spin the loop.
bool WriteAll(int fd, const void* data, std::size_t size);

inline bool WriteAll(int fd, std::string_view bytes)
{
    return WriteAll(fd, bytes.data(), bytes.size());
}

// Reads exactly size bytes. False on an error (errno tells which) or when the
// file ends first (errno then 0).
bool ReadFully(int fd, void* data, std::size_t size);

// One read: the bytes read, 0 at the end of the file, -1 on an error.
ssize_t ReadSome(int fd, void* data, std::size_t size);

// Appends everything up to the end of the file to content. 0, or the errno
// value of the failure (content then holds what was read before it).
int ReadToEnd(int fd, std::string& content);

// For the calls that fail with -1 and errno (waitpid, flock, open, ...):
// calls again while the failure is EINTR and returns the last result.
template <typename Call>
auto RetryOnInterrupt(Call&& call)
{
    for (;;) {
        const auto result = call();
        if (result != -1 || errno != EINTR)
            return result;
    }
}

}  // namespace platform
