#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Builds the archives the zip tests read, with minizip's writer; traps the
// writer cannot set (a NUL in a name, a lying local header) are patched into
// the bytes afterwards.

constexpr unsigned kHostDos = 0;
constexpr unsigned kHostUnix = 3;

struct ZipEntrySpec {
    std::string name;
    std::string data;
    unsigned host = kHostDos;
    std::uint32_t externalAttributes = 0;
    bool deflate = true;
    std::string localExtra;
    const char* password = nullptr;  // encrypts the entry (always stored)
    // Stored raw, with this uncompressed size declared instead of the true one.
    std::optional<std::uint64_t> declaredSize;
};

ZipEntrySpec DosEntry(std::string name, std::string data, std::uint32_t attributes = 0x20);
ZipEntrySpec UnixEntry(std::string name, std::string data, std::uint32_t mode);
ZipEntrySpec Stored(ZipEntrySpec spec);
ZipEntrySpec Encrypted(ZipEntrySpec spec, const char* password);
ZipEntrySpec DeclaringSize(ZipEntrySpec spec, std::uint64_t declared);

// The MS-DOS time every built entry carries: 2024-03-05 12:34:56 local time.
std::tm BuiltEntryLocalTime();

void WriteZip(const std::filesystem::path& file, const std::vector<ZipEntrySpec>& entries);
// Replaces every occurrence of from by to (same length) in file.
void PatchBytes(const std::filesystem::path& file, std::string_view from, std::string_view to);
// Repeats the whole central directory `times` times, so every record appears
// that often, each pointing at the same local entry and data.
void RepeatCentralRecords(const std::filesystem::path& file, int times);
// A "UT" extra-field block with the given flag byte and Unix times.
std::string ExtendedTimestampBlock(unsigned char flags, const std::vector<std::int32_t>& times);
