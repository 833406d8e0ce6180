#pragma once

#include "ZipEntry.h"

#include <cstddef>
#include <cstdint>
#include <ctime>

// FILETIME = 100 ns ticks since 1601-01-01 UTC.
std::uint64_t UnixTimeToFileTime(std::int64_t unixTime);
timespec FileTimeToTimespec(std::uint64_t fileTime);

// The MS-DOS date and time of an entry are local time; all three times of
// entry become that moment in UTC.
void SetEntryTimesFromDos(ZipEntry& entry, std::tm localTime);

// Walks the blocks of a local extra field and, when an extended-timestamp
// block ("UT") is present, takes the times its flag byte announces. Blocks and
// times that do not fit in the field are ignored.
void ApplyExtendedTimestamps(ZipEntry& entry, const unsigned char* extra, std::size_t size);
