/*
 * Converts between Unix, DOS and FILETIME values and fills the three times of an entry. The DOS
 * date sets them all, then the extended timestamps override single ones.
 */
#include "ZipEntryTimes.h"

namespace {

constexpr std::uint64_t kTicksPerSecond = 10'000'000;
constexpr std::uint64_t kFileTimeOfUnixEpoch = 116'444'736'000'000'000;
constexpr std::uint16_t kExtendedTimestampTag = 0x5455;  // "UT"

std::uint16_t ReadLittle16(const unsigned char* at)
{
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

std::int32_t ReadLittle32(const unsigned char* at)
{
    // The top byte is widened to unsigned first, so shifting it cannot run into the sign bit of an
    // int.
    const std::uint32_t value = at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
    return static_cast<std::int32_t>(value);
}

// Times are packed without gaps in bit order: flags 0x05 means the write time at offset 1 and the
// creation time at offset 5.
void ApplyTimestampBlock(ZipEntry& entry, const unsigned char* data, std::size_t size)
{
    if (size < 1)
        return;
    const unsigned flags = data[0];
    std::size_t offset = 1;
    std::uint64_t* const targets[] = {&entry.lastWriteTime, &entry.lastAccessTime, &entry.creationTime};
    for (unsigned bit = 0; bit < 3; ++bit) {
        if (!(flags & (1u << bit)))
            continue;
        if (offset + 4 > size)
            return;
        *targets[bit] = UnixTimeToFileTime(ReadLittle32(data + offset));
        offset += 4;
    }
}

}  // namespace

std::uint64_t UnixTimeToFileTime(std::int64_t unixTime)
{
    return static_cast<std::uint64_t>(unixTime * static_cast<std::int64_t>(kTicksPerSecond)) + kFileTimeOfUnixEpoch;
}

timespec FileTimeToTimespec(std::uint64_t fileTime)
{
    const auto sinceEpoch = static_cast<std::int64_t>(fileTime - kFileTimeOfUnixEpoch);
    std::int64_t seconds = sinceEpoch / static_cast<std::int64_t>(kTicksPerSecond);
    std::int64_t ticks = sinceEpoch % static_cast<std::int64_t>(kTicksPerSecond);
    // Division rounds towards zero, but tv_nsec must not be negative. Half a second before 1970 is
    // -5,000,000 ticks, which becomes -1 second plus 500,000,000 ns.
    if (ticks < 0) {
        ticks += kTicksPerSecond;
        --seconds;
    }
    return timespec{static_cast<time_t>(seconds), static_cast<long>(ticks * 100)};
}

void SetEntryTimesFromDos(ZipEntry& entry, std::tm localTime)
{
    // Lets mktime work out whether daylight saving applied on that date.
    localTime.tm_isdst = -1;
    const std::uint64_t fileTime = UnixTimeToFileTime(std::mktime(&localTime));
    entry.creationTime = entry.lastAccessTime = entry.lastWriteTime = fileTime;
}

void ApplyExtendedTimestamps(ZipEntry& entry, const unsigned char* extra, std::size_t size)
{
    std::size_t offset = 0;
    while (offset + 4 <= size) {
        const std::uint16_t tag = ReadLittle16(extra + offset);
        const std::size_t blockSize = ReadLittle16(extra + offset + 2);
        offset += 4;
        // offset never exceeds size here, so the subtraction cannot wrap.
        if (blockSize > size - offset)
            return;
        if (tag == kExtendedTimestampTag) {
            ApplyTimestampBlock(entry, extra + offset, blockSize);
            // Only the first timestamp block counts.
            return;
        }
        offset += blockSize;
    }
}
