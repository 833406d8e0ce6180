/*
 * Reads a ZIP archive through one minizip handle and turns its entries into descriptions, files or
 * bytes in memory. The handle has one cursor and at most one open entry; m_position and
 * m_entryOpen mirror that state, so they must change together with it. Unzip and ReadToMemory both
 * describe the entry first and then let CopyEntryData find it again, test the password and stream
 * the data to a sink. CheckLimits goes before extraction, because it resets the byte count that
 * CopyEntryData adds to across entries.
 */
#include "ZipArchiveReader.h"

#include "ConfinedFolder.h"
#include "ZipEntryAttributes.h"
#include "ZipEntryName.h"
#include "ZipEntryTimes.h"
#include "ZipPasswordCheck.h"

#include "CaseFold.h"
#include "RetryIo.h"
#include "TextEncoding.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBlockSize = 16 * 1024;
constexpr unsigned long kFlagEncrypted = 1;
constexpr unsigned long kFlagSizesAfterData = 8;

std::string WithTrailingSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// The size test keeps "/" itself intact, while "/a/b/" becomes "/a/b".
std::string WithoutTrailingSlash(std::string folder)
{
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string CurrentFolder()
{
    // The error_code overload does not throw when the current folder cannot be determined; "./"
    // then stands in for it.
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? std::string("./") : WithTrailingSlash(current.string());
}

// Must run after the last write, which would otherwise move the modification time again. futimens
// expects the access time first, and the creation time has no slot there.
void SetFileTimes(int fd, const ZipEntry& entry)
{
    const timespec times[2] = {FileTimeToTimespec(entry.lastAccessTime), FileTimeToTimespec(entry.lastWriteTime)};
    futimens(fd, times);
}

std::tm ToTm(const tm_unz& date)
{
    std::tm local{};
    local.tm_sec = static_cast<int>(date.tm_sec);
    local.tm_min = static_cast<int>(date.tm_min);
    local.tm_hour = static_cast<int>(date.tm_hour);
    local.tm_mday = static_cast<int>(date.tm_mday);
    local.tm_mon = static_cast<int>(date.tm_mon);
    // minizip gives the full year and std::tm counts from 1900, so 2024 becomes 124. Months start
    // at 0 in both.
    local.tm_year = static_cast<int>(date.tm_year) - 1900;
    return local;
}

}  // namespace

std::unique_ptr<ZipArchiveReader> ZipArchiveReader::Open(const std::wstring& archivePath, const char* password)
{
    const std::string path = platform::WideToUtf8(archivePath);
    unzFile file = unzOpen64(path.c_str());
    if (!file)
        return nullptr;
    unz_global_info64 info{};
    // Entry indexes are int throughout the class, so a larger 64-bit count is refused here and the
    // cast below loses nothing. No reader owns the handle yet, hence the explicit close.
    if (unzGetGlobalInfo64(file, &info) != UNZ_OK || info.number_entry > INT_MAX) {
        unzClose(file);
        return nullptr;
    }
    return std::unique_ptr<ZipArchiveReader>(new ZipArchiveReader(file, static_cast<int>(info.number_entry), password));
}

ZipArchiveReader::ZipArchiveReader(unzFile file, int entryCount, const char* password)
    : m_file(file), m_entryCount(entryCount), m_baseFolder(CurrentFolder())
{
    // For null, m_password stays unset, and CheckPassword answers BadPassword for encrypted
    // entries.
    if (password)
        m_password = password;
}

ZipArchiveReader::~ZipArchiveReader()
{
    CloseOpenEntry();
    unzClose(m_file);
}

void ZipArchiveReader::SetBaseFolder(const std::wstring& folder)
{
    m_baseFolder = WithTrailingSlash(platform::WideToUtf8(folder));
}

// Can be called at any time, also with nothing open. The close result is dropped, so CopyEntryData
// closes a fully read entry itself to see the CRC verdict.
void ZipArchiveReader::CloseOpenEntry()
{
    if (m_entryOpen)
        unzCloseCurrentFile(m_file);
    m_entryOpen = false;
}

// The central directory can only be walked forwards, so a lower index means starting over: from 3
// to 7 takes four steps, from 7 to 3 a restart and three steps. Visiting entries in ascending
// order costs one step each.
ZipResult ZipArchiveReader::MoveTo(int index)
{
    if (m_position < 0 || index < m_position) {
        // Marked unknown before the seek, so that after a failure the next call starts from the
        // first entry instead of trusting a stale position.
        m_position = -1;
        if (unzGoToFirstFile(m_file) != UNZ_OK)
            return ZipResult::ReadFailed;
        m_position = 0;
    }
    while (m_position < index) {
        if (unzGoToNextFile(m_file) != UNZ_OK) {
            m_position = -1;
            return ZipResult::ReadFailed;
        }
        ++m_position;
    }
    return ZipResult::Ok;
}

ZipResult ZipArchiveReader::ReadRecord(int index, unz_file_info64& info, std::string& rawName)
{
    if (const ZipResult moved = MoveTo(index); moved != ZipResult::Ok)
        return moved;
    // The first call only fetches the name length, the second fills a buffer of exactly that size.
    // minizip adds a terminator only when there is room for one, so rawName holds just the
    // recorded bytes, including any NUL among them.
    if (unzGetCurrentFileInfo64(m_file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return ZipResult::ReadFailed;
    rawName.assign(info.size_filename, '\0');
    if (unzGetCurrentFileInfo64(m_file, &info, rawName.data(), rawName.size(), nullptr, 0, nullptr, 0) != UNZ_OK)
        return ZipResult::ReadFailed;
    return ZipResult::Ok;
}

// Opening the entry raw makes minizip compare its local header with the central
// record without decrypting or inflating anything.
ZipResult ZipArchiveReader::ReadLocalExtraField(std::vector<unsigned char>& extra)
{
    const int opened = unzOpenCurrentFile2(m_file, nullptr, nullptr, 1);
    // A local header that contradicts the central record is reported apart from a plain read
    // failure.
    if (opened == UNZ_BADZIPFILE)
        return ZipResult::BadEntryRecord;
    if (opened != UNZ_OK)
        return ZipResult::ReadFailed;
    m_entryOpen = true;
    ZipResult result = ZipResult::Ok;
    // With a null buffer the call returns the size of the field, and 0 is a valid answer that
    // leaves extra empty.
    const int size = unzGetLocalExtrafield(m_file, nullptr, 0);
    if (size < 0) {
        result = ZipResult::ReadFailed;
    } else {
        extra.resize(static_cast<std::size_t>(size));
        if (size > 0 && unzGetLocalExtrafield(m_file, extra.data(), static_cast<unsigned>(size)) != size)
            result = ZipResult::ReadFailed;
    }
    // Reached on success and on failure, so the raw opening never outlasts this method.
    CloseOpenEntry();
    return result;
}

// Fills entry only on success. The steps run from cheap to costly: range, cache, central record,
// name check, local header.
ZipResult ZipArchiveReader::Describe(int index, ZipEntry& entry)
{
    if (index < -1 || index >= m_entryCount)
        return ZipResult::BadArgument;
    if (index == -1) {
        entry = ZipEntry{};
        entry.index = m_entryCount;
        return ZipResult::Ok;
    }
    CloseOpenEntry();
    // Only the last described entry is remembered. A hit does not move the cursor, so callers that
    // need the record or the data must still go through ReadRecord.
    if (m_cached && m_cached->index == index) {
        entry = *m_cached;
        return ZipResult::Ok;
    }

    unz_file_info64 info{};
    std::string rawName;
    std::vector<unsigned char> extra;
    ZipResult result = ReadRecord(index, info, rawName);
    if (result == ZipResult::Ok && !IsAcceptableRawEntryName(rawName))
        result = ZipResult::BadEntryRecord;
    if (result == ZipResult::Ok)
        result = ReadLocalExtraField(extra);
    if (result != ZipResult::Ok)
        return result;

    ZipEntry described;
    described.index = index;
    described.name = CleanEntryName(platform::Utf8ToWide(rawName));
    // The high byte of the "made by" version is the host system: 0x0314 gives 3, whose attributes
    // are read as a Unix mode.
    SetEntryAttributes(described, static_cast<unsigned>(info.version >> 8),
                       static_cast<std::uint32_t>(info.external_fa));
    // The DOS time fills all three times first; the extended timestamps then replace just those
    // the archive carries. Swapping the two calls would lose the UTC values.
    SetEntryTimesFromDos(described, ToTm(info.tmu_date));
    ApplyExtendedTimestamps(described, extra.data(), extra.size());
    described.compressedSize = info.compressed_size;
    described.uncompressedSize = info.uncompressed_size;
    // Stored only after every step succeeded, so a failed entry is examined again on the next
    // call.
    m_cached = described;
    entry = described;
    return ZipResult::Ok;
}

// Scans from the first entry, so among names that differ only in case the lowest index wins. An
// unreadable record ends the search with its error, and index is untouched unless a match is
// found.
ZipResult ZipArchiveReader::Find(const std::wstring& rawName, int& index)
{
    CloseOpenEntry();
    const std::string wanted = platform::WideToUtf8(rawName);
    for (int candidate = 0; candidate < m_entryCount; ++candidate) {
        unz_file_info64 info{};
        std::string name;
        const ZipResult result = ReadRecord(candidate, info, name);
        if (result != ZipResult::Ok)
            return result;
        if (platform::Utf8EqualsIgnoringCase(name, wanted)) {
            index = candidate;
            return ZipResult::Ok;
        }
    }
    return ZipResult::EntryNotFound;
}

ZipResult ZipArchiveReader::DescribeEntry(int index, ZipEntry& entry)
{
    // Closing comes before the range check, so even a refused index leaves no entry open.
    CloseOpenEntry();
    if (index < 0 || index >= m_entryCount)
        return ZipResult::BadArgument;
    return Describe(index, entry);
}

ZipResult ZipArchiveReader::Unzip(int index, const std::wstring& outputPath)
{
    ZipEntry entry;
    if (const ZipResult described = DescribeEntry(index, entry); described != ZipResult::Ok)
        return described;
    const std::string path = platform::WideToUtf8(outputPath);
    return entry.IsDirectory() ? UnzipFolder(path) : UnzipFile(entry, path);
}

ZipResult ZipArchiveReader::UnzipFolder(const std::string& path)
{
    // A relative path is walked down from the base folder; an absolute one is itself the anchor,
    // and Descend is skipped.
    const bool absolute = path.starts_with('/');
    std::optional<ConfinedFolder> folder =
        ConfinedFolder::OpenAnchor(WithoutTrailingSlash(absolute ? path : m_baseFolder));
    if (!folder || (!absolute && !folder->Descend(path)))
        return ZipResult::CannotOpenOrCreate;
    return ZipResult::Ok;
}

ZipResult ZipArchiveReader::UnzipFile(const ZipEntry& entry, const std::string& path)
{
    // "a/b/c.txt" splits into "a/b/" and "c.txt"; a bare "c.txt" has an empty folder part and
    // lands in the base folder. For "/c.txt" the folder part is "/".
    const size_t slash = path.rfind('/');
    const std::string folderPart = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    const bool absolute = folderPart.starts_with('/');

    std::optional<ConfinedFolder> folder =
        ConfinedFolder::OpenAnchor(WithoutTrailingSlash(absolute ? folderPart : m_baseFolder));
    if (!folder || (!absolute && !folder->Descend(folderPart)))
        return ZipResult::CannotOpenOrCreate;
    UniqueFd file = folder->CreateFile(fileName, FileModeFor(entry));
    if (!file.IsValid())
        return ZipResult::CannotOpenOrCreate;

    // The sink borrows the descriptor; file keeps ownership and must stay open until the copy has
    // returned.
    const int fd = file.Get();
    ZipResult result =
        CopyEntryData(entry, [fd](const char* data, std::size_t size) { return platform::WriteAll(fd, data, size); });
    // An empty entry keeps the times of its creation, as on the original system.
    if (result == ZipResult::Ok && entry.uncompressedSize > 0)
        SetFileTimes(file.Get(), entry);
    // Closing can still reveal a write error, so it counts as a failure, but it does not hide an
    // earlier one.
    if (!file.Close() && result == ZipResult::Ok)
        result = ZipResult::WriteFailed;
    // A file whose data failed its checks must not pass for the real thing.
    if (result != ZipResult::Ok)
        folder->RemoveFile(fileName);
    return result;
}

// Tests the password against the encryption header alone. Only one byte is compared, so Ok means
// that the password may be right, not that it is.
ZipResult ZipArchiveReader::CheckPassword(const unz_file_info64& info)
{
    if (!m_password)
        return ZipResult::BadPassword;
    // A raw opening delivers the stored bytes undecrypted, and the encryption header is the first
    // thing in them.
    if (unzOpenCurrentFile2(m_file, nullptr, nullptr, 1) != UNZ_OK)
        return ZipResult::ReadFailed;
    m_entryOpen = true;
    unsigned char header[kEncryptionHeaderSize];
    const int read = unzReadCurrentFile(m_file, header, sizeof header);
    // Closed before the comparison, because the caller opens the same entry again and has to read
    // from its start.
    CloseOpenEntry();
    if (read != static_cast<int>(sizeof header))
        return ZipResult::ReadFailed;
    // When the sizes follow the data, the CRC was not yet known as the header was written, so the
    // DOS time is used. A CRC of 0xA1B2C3D4 gives 0xA1; a dosDate of 0x58A16B20 gives 0x6B.
    const auto checkByte = static_cast<unsigned char>((info.flag & kFlagSizesAfterData) ? (info.dosDate >> 8) & 0xff
                                                                                        : (info.crc >> 24) & 0xff);
    return TraditionalPasswordMatches(m_password->c_str(), header, checkByte) ? ZipResult::Ok : ZipResult::BadPassword;
}

// Expects entry to come from DescribeEntry, since its index and declared size steer the copy.
// Every return leaves the entry closed, but blocks already handed to sink stay there, so the
// caller must discard them on failure.
ZipResult ZipArchiveReader::CopyEntryData(const ZipEntry& entry,
                                          const std::function<bool(const char*, std::size_t)>& sink)
{
    unz_file_info64 info{};
    std::string rawName;
    ZipResult result = ReadRecord(entry.index, info, rawName);
    const bool encrypted = (info.flag & kFlagEncrypted) != 0;
    if (result == ZipResult::Ok && encrypted)
        result = CheckPassword(info);
    if (result != ZipResult::Ok)
        return result;

    // minizip decrypts whenever it is given a password, so only encrypted entries get one.
    // FIXME: Debian's minizip is built without decryption and refuses any password
    // (UNZ_PARAMERROR, so 0x800): encrypted entries with the right password cannot be
    // extracted until we decrypt (and inflate) the raw stream ourselves.
    const int opened = unzOpenCurrentFilePassword(m_file, encrypted ? m_password->c_str() : nullptr);
    if (opened == UNZ_BADZIPFILE)
        return ZipResult::BadEntryRecord;
    if (opened != UNZ_OK)
        return ZipResult::ReadFailed;
    m_entryOpen = true;

    m_buffer.resize(kBlockSize);
    std::uint64_t total = 0;
    for (;;) {
        // Asked before the final, empty read too, so even an entry without data can be stopped.
        if (m_shouldStop && m_shouldStop()) {
            CloseOpenEntry();
            return ZipResult::Stopped;
        }
        const int read = unzReadCurrentFile(m_file, m_buffer.data(), static_cast<unsigned>(m_buffer.size()));
        if (read < 0) {
            CloseOpenEntry();
            return ZipResult::DataCorrupt;
        }
        if (read == 0)
            break;
        // The real bytes count, whatever the records said.
        total += static_cast<std::uint64_t>(read);
        // Runs on across entries and also counts bytes read into memory; only CheckLimits sets it
        // back to zero.
        m_writtenTotal += static_cast<std::uint64_t>(read);
        // Tested before the sink sees the block, so nothing over a limit is written. With 20000
        // bytes declared, blocks of 16384 and 3616 pass, and one more byte gives LimitExceeded.
        if (total > entry.uncompressedSize || m_writtenTotal > m_limits.maxTotalBytes) {
            CloseOpenEntry();
            return ZipResult::LimitExceeded;
        }
        if (!sink(m_buffer.data(), static_cast<std::size_t>(read))) {
            CloseOpenEntry();
            return ZipResult::WriteFailed;
        }
    }
    // Cleared by hand because the direct close below replaces CloseOpenEntry, whose result would
    // be lost.
    m_entryOpen = false;
    // minizip checks the CRC only when the recorded size was reached, so a
    // stream that ends early is caught by the size comparison.
    const int closed = unzCloseCurrentFile(m_file);
    if (closed != UNZ_OK || total != entry.uncompressedSize)
        return ZipResult::DataCorrupt;
    return ZipResult::Ok;
}

ZipResult ZipArchiveReader::CheckEntryLimits(const ZipEntry& entry, std::size_t rawNameBytes,
                                             std::uint64_t& declaredTotal) const
{
    // "a/b/c.txt" has depth 3, and so has the folder "a/b/", whose closing slash counts as well.
    const std::size_t depth = 1 + static_cast<std::size_t>(std::count(entry.name.begin(), entry.name.end(), L'/'));
    if (rawNameBytes > m_limits.maxNameBytes || depth > m_limits.maxDepth)
        return ZipResult::LimitExceeded;
    if (entry.IsDirectory())
        return ZipResult::Ok;
    // Subtracting avoids the overflow that adding a huge declared size could cause. declaredTotal
    // never passes maxTotalBytes, because it grows only after this test.
    if (entry.uncompressedSize > m_limits.maxTotalBytes - declaredTotal)
        return ZipResult::LimitExceeded;
    declaredTotal += entry.uncompressedSize;
    // Dividing keeps the ratio test free of overflow. With a maxRatio of 200, 300,000,000 bytes
    // need at least 1,500,000 compressed ones; 1,499,999 are refused.
    if (entry.uncompressedSize > m_limits.ratioCheckedAbove &&
        entry.uncompressedSize / m_limits.maxRatio > entry.compressedSize)
        return ZipResult::LimitExceeded;
    return ZipResult::Ok;
}

// The count of written bytes is reset even when the check then fails. The first entry that cannot
// be read or breaks a limit decides the result.
ZipResult ZipArchiveReader::CheckLimits()
{
    m_writtenTotal = 0;
    if (m_entryCount > m_limits.maxEntries)
        return ZipResult::LimitExceeded;
    std::uint64_t declaredTotal = 0;
    for (int index = 0; index < m_entryCount; ++index) {
        unz_file_info64 info{};
        std::string rawName;
        ZipEntry entry;
        ZipResult result = Describe(index, entry);
        // Describe supplies the cleaned name, but the length limit applies to the raw one, which
        // ZipEntry does not hold.
        if (result == ZipResult::Ok)
            result = ReadRecord(index, info, rawName);
        if (result == ZipResult::Ok)
            result = CheckEntryLimits(entry, rawName.size(), declaredTotal);
        if (result != ZipResult::Ok)
            return result;
    }
    return ZipResult::Ok;
}

ZipResult ZipArchiveReader::ReadToMemory(int index, std::string& bytes, std::uint64_t maxBytes)
{
    ZipEntry entry;
    if (const ZipResult described = DescribeEntry(index, entry); described != ZipResult::Ok)
        return described;
    if (entry.IsDirectory())
        return ZipResult::BadArgument;
    // Only the declared size is compared here. CopyEntryData refuses data beyond that size, so
    // collected cannot outgrow maxBytes.
    if (entry.uncompressedSize > maxBytes)
        return ZipResult::LimitExceeded;
    std::string collected;
    const ZipResult result = CopyEntryData(entry, [&collected](const char* data, std::size_t size) {
        collected.append(data, size);
        return true;
    });
    // On failure the caller's bytes keep their old content.
    if (result == ZipResult::Ok)
        bytes = std::move(collected);
    return result;
}
