#pragma once

#include <cstdint>
#include <string>

// Windows attribute bits as the archive reader reports them.
constexpr std::uint32_t kZipAttrReadOnly = 0x01;
constexpr std::uint32_t kZipAttrHidden = 0x02;
constexpr std::uint32_t kZipAttrSystem = 0x04;
constexpr std::uint32_t kZipAttrDirectory = 0x10;
constexpr std::uint32_t kZipAttrArchive = 0x20;

// What the reader knows of one entry. Times are FILETIME values (100 ns since
// 1601, UTC). unixMode holds the permission bits of entries made on a Unix-like
// host and 0 otherwise.
struct ZipEntry {
    int index = -1;     // for the pseudo-index -1: the number of entries
    std::wstring name;  // cleaned: relative, "/"-separated, never leaves the base folder
    std::uint32_t attributes = 0;
    std::uint32_t unixMode = 0;
    std::uint64_t creationTime = 0;
    std::uint64_t lastAccessTime = 0;
    std::uint64_t lastWriteTime = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;

    bool IsDirectory() const { return (attributes & kZipAttrDirectory) != 0; }
};
