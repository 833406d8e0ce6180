#pragma once

#include "ZipEntry.h"
#include "ZipLimits.h"
#include "ZipResult.h"

#include <functional>
#include <memory>
#include <string>

class ZipArchiveReader;

// The updater's view of one ZIP archive: open it, choose the folder to extract
// to, list and extract entries. Every operation returns true on success; the
// result code of the last operation is kept in ZipLastResult(). Failures of
// Open, SetUnzipDir and UnzipItemByName are also reported on the debugger
// output. One object is used by one thread.
class CZipManager {
public:
    CZipManager();
    virtual ~CZipManager();
    CZipManager(const CZipManager&) = delete;
    CZipManager& operator=(const CZipManager&) = delete;

    // password may be null. The default extraction folder becomes the archive's
    // path without its extension.
    virtual bool Open(const wchar_t* archivePath, const char* password);
    // null selects the default extraction folder.
    virtual bool SetUnzipDir(const wchar_t* folder);
    virtual bool GetItemCount(int& count);
    // The cleaned name: relative, "/"-separated.
    virtual bool GetItemName(int index, std::wstring& name);
    // Extracts the entry with that raw name (case-insensitive) to the file name
    // of outputPath below the extraction folder.
    virtual bool UnzipItemByName(const wchar_t* entryName, const wchar_t* outputPath);
    virtual bool UnzipItemByIndex(int index, const wchar_t* outputPath);
    // Extracts every entry to its cleaned name; stops at the first failure and
    // leaves what was written so far. Nothing is written when the archive's
    // records exceed the limits.
    virtual bool UnzipAll();
    // Destroys an object made with new.
    virtual void Release();

    // The record of one entry (cleaned name, attributes, sizes).
    virtual bool GetItem(int index, ZipEntry& entry);
    // The data of the entry with that raw name (case-insensitive), when it
    // declares at most maxBytes.
    virtual bool ReadItemByName(const wchar_t* entryName, std::string& bytes, std::uint64_t maxBytes);
    // Limits for the archive opened next and the one open now (ZipLimits.h).
    void SetLimits(const ZipLimits& limits);
    // Asked between blocks while data is read; true stops with ZipResult::Stopped.
    void SetStopCheck(std::function<bool()> shouldStop);

private:
    bool Finish(ZipResult result);
    bool Fail(const wchar_t* text, ZipResult result);

    std::unique_ptr<ZipArchiveReader> m_reader;
    ZipLimits m_limits;
    std::function<bool()> m_shouldStop;
    std::wstring m_defaultUnzipDir;
};
