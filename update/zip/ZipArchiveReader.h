#pragma once

#include "ZipEntry.h"
#include "ZipLimits.h"
#include "ZipResult.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unzip.h>
#include <vector>

// Walks the entries of one ZIP archive (read through minizip, never loaded into
// memory) and writes them below a base folder. Names are cleaned and every
// file is created through ConfinedFolder, so a hostile archive cannot place
// anything outside the folder it is extracted to. Used by one thread.
class ZipArchiveReader {
public:
    // Null when the file cannot be opened or is not a ZIP archive. password may
    // be null; the base folder starts as the current folder.
    static std::unique_ptr<ZipArchiveReader> Open(const std::wstring& archivePath, const char* password);
    ~ZipArchiveReader();
    ZipArchiveReader(const ZipArchiveReader&) = delete;
    ZipArchiveReader& operator=(const ZipArchiveReader&) = delete;

    void SetBaseFolder(const std::wstring& folder);
    void SetLimits(const ZipLimits& limits) { m_limits = limits; }
    // Asked before every block read; true ends the entry with Stopped.
    void SetStopCheck(std::function<bool()> shouldStop) { m_shouldStop = std::move(shouldStop); }
    int EntryCount() const { return m_entryCount; }

    // index -1 gives only the number of entries (in entry.index).
    ZipResult Describe(int index, ZipEntry& entry);
    // Case-insensitive lookup among the raw (uncleaned) entry names.
    ZipResult Find(const std::wstring& rawName, int& index);
    // Writes entry index to outputPath: below the base folder when relative,
    // as given when absolute. Folder entries create the folder tree.
    ZipResult Unzip(int index, const std::wstring& outputPath);
    // Checks every entry's record against the limits, before anything is
    // written, and starts counting written bytes afresh.
    ZipResult CheckLimits();
    // The data of entry index, when it declares at most maxBytes.
    ZipResult ReadToMemory(int index, std::string& bytes, std::uint64_t maxBytes);

private:
    ZipArchiveReader(unzFile file, int entryCount, const char* password);

    ZipResult MoveTo(int index);
    // Describe for an entry whose data is read next: index -1 is refused.
    ZipResult DescribeEntry(int index, ZipEntry& entry);
    // Moves to entry index and reads its central record.
    ZipResult ReadRecord(int index, unz_file_info64& info, std::string& rawName);
    ZipResult ReadLocalExtraField(std::vector<unsigned char>& extra);
    ZipResult CheckPassword(const unz_file_info64& info);
    ZipResult CheckEntryLimits(const ZipEntry& entry, std::size_t rawNameBytes, std::uint64_t& declaredTotal) const;
    // Hands the entry's data to sink block by block; sink false is a write failure.
    ZipResult CopyEntryData(const ZipEntry& entry, const std::function<bool(const char*, std::size_t)>& sink);
    ZipResult UnzipFolder(const std::string& path);
    ZipResult UnzipFile(const ZipEntry& entry, const std::string& path);
    void CloseOpenEntry();

    unzFile m_file;
    int m_entryCount;
    int m_position = -1;  // entry minizip stands on, -1 when unknown
    bool m_entryOpen = false;
    std::optional<ZipEntry> m_cached;
    std::optional<std::string> m_password;
    std::vector<char> m_buffer;  // one 16 KiB block, allocated on first use
    std::string m_baseFolder;    // UTF-8, ends with "/"
    ZipLimits m_limits;
    std::function<bool()> m_shouldStop;
    std::uint64_t m_writtenTotal = 0;  // since the last CheckLimits
};
