/*
 * Judges whether a picture file was written to its end by comparing its size and its first and
 * last bytes with what the format requires, without decoding anything. The path version opens the
 * file and hands it to the descriptor version, which neither closes the descriptor nor moves its
 * read position.
 */
#include "ImageFileCheck.h"

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kPngStart("\x89PNG\r\n\x1a\n", 8);
// The explicit length is needed because the text starts with null bytes, where a plain literal
// would end.
constexpr std::string_view kPngEnd("\0\0\0\0IEND\xae\x42\x60\x82", 12);
constexpr std::string_view kJpegStart("\xff\xd8\xff", 3);
constexpr std::string_view kJpegEnd("\xff\xd9", 2);
constexpr std::string_view kBmpStart("BM", 2);

// The first and last few bytes of a file, and its size.
struct FileEnds {
    std::string head;
    std::string tail;
    std::uint64_t size = 0;
};

bool ReadExactly(int file, std::string& bytes, off_t at)
{
    // A short read counts as failure, just like an error.
    return pread(file, bytes.data(), bytes.size(), at) == static_cast<ssize_t>(bytes.size());
}

bool ReadEnds(int file, FileEnds& ends)
{
    struct stat info {};
    if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0)
        return false;
    const off_t size = info.st_size;
    ends.size = static_cast<std::uint64_t>(size);
    // In a file shorter than 12 bytes the two ends overlap, and either may be shorter than the
    // mark it is compared with.
    ends.head.resize(static_cast<std::size_t>(std::min<off_t>(size, 8)));
    ends.tail.resize(static_cast<std::size_t>(std::min<off_t>(size, 12)));
    return ReadExactly(file, ends.head, 0) && ReadExactly(file, ends.tail, size - static_cast<off_t>(ends.tail.size()));
}

bool StartsWith(const std::string& bytes, std::string_view start)
{
    return bytes.size() >= start.size() && std::string_view(bytes).substr(0, start.size()) == start;
}

bool EndsWith(const std::string& bytes, std::string_view end)
{
    return bytes.size() >= end.size() && std::string_view(bytes).substr(bytes.size() - end.size()) == end;
}

// The lowest byte comes first: hex 36 10 00 00 gives 0x1036, or 4150. The caller must ensure four
// bytes from the given position. The cast through unsigned char stops bytes from 0x80 up from
// being sign-extended.
std::uint32_t LittleEndian32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

}  // namespace

bool IsCompleteImageFile(const std::string& path, OutputFormat format)
{
    // Without O_NONBLOCK, opening a named pipe that has no writer would hang; ReadEnds then
    // rejects it as not a regular file.
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return false;
    const bool complete = IsCompleteImageFile(file, format);
    close(file);
    return complete;
}

bool IsCompleteImageFile(int file, OutputFormat format)
{
    FileEnds ends;
    if (!ReadEnds(file, ends))
        return false;
    switch (format) {
    case OutputFormat::Png:
        return ends.size >= kPngStart.size() + kPngEnd.size() && StartsWith(ends.head, kPngStart) &&
               EndsWith(ends.tail, kPngEnd);
    case OutputFormat::Jpeg:
        // The size test keeps the marks from sharing bytes: the four bytes ff d8 ff d9 would
        // otherwise match both start and end.
        return ends.size >= kJpegStart.size() + kJpegEnd.size() && StartsWith(ends.head, kJpegStart) &&
               EndsWith(ends.tail, kJpegEnd);
    case OutputFormat::Bmp:
        // BMP has no end mark, so the size stored at offset 2 must equal the real one. The
        // six-byte test guarantees that field was read.
        return ends.head.size() >= 6 && StartsWith(ends.head, kBmpStart) && LittleEndian32(ends.head, 2) == ends.size;
    case OutputFormat::None:
        break;
    }
    return false;
}
