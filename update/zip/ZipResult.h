#pragma once

#include <cstdint>

// Result codes of the archive reader. Callers of CZipManager see them through
// ZipLastResult(), which holds the code of the last CZipManager operation.
enum class ZipResult : std::uint32_t {
    Ok = 0,
    CannotOpenOrCreate = 0x200,  // archive or output file (or its folder) not openable
    WriteFailed = 0x400,         // writing or closing the output file failed
    EntryNotFound = 0x500,
    BadEntryRecord = 0x700,     // local header differs from the central record, or unsafe name
    ReadFailed = 0x800,         // seeking or reading the archive failed
    BadPassword = 0x1000,       // encrypted entry without password, or check byte mismatch
    BadArgument = 0x10000,      // no archive open, index out of range
    DataCorrupt = 0x5000000,    // inflater error, CRC mismatch or size differing from the record
    LimitExceeded = 0x6000000,  // sizes, ratio, entry count, name length or depth over ZipLimits
    Stopped = 0x7000000,        // the stop check asked to end between two blocks
};

std::uint32_t ZipLastResult();
void SetZipLastResult(ZipResult result);
