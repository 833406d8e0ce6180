#pragma once

#include <cstddef>
#include <cstdint>

// How much an archive may make us write. Declared sizes are checked for the
// whole archive before its first byte is written, and the bytes really
// written are counted as they go, so a small archive cannot fill the disk
// (a high ratio, many entries, or several directory records over one data).
struct ZipLimits {
    std::uint64_t maxTotalBytes = std::uint64_t{1} << 30;
    int maxEntries = 10000;
    // Above this size an entry may not expand more than maxRatio times.
    std::uint64_t ratioCheckedAbove = std::uint64_t{1} << 20;
    std::uint64_t maxRatio = 200;
    std::size_t maxNameBytes = 512;
    std::size_t maxDepth = 16;
};
