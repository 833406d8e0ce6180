/*
 * Wraps one archive reader and turns its result codes into true or false, while Finish and Fail
 * keep the code for ZipLastResult. Open must succeed first: until then m_reader is null and the
 * operations that need it end with BadArgument. Limits and stop check live here as well as in the
 * reader, so they outlast a change of archive. Extraction goes to the folder chosen by
 * SetUnzipDir.
 */
#include "CZipManager.h"

#include "ZipArchiveReader.h"
#include "ZipEntry.h"

#include "DebugOutput.h"
#include "WideFormat.h"

namespace {

void ReportFailure(const wchar_t* text, std::uint32_t code)
{
    platform::DebugOutput(WideFormat(L"%s 错误代码：0x%08x", text, code));
}

// The archive's path without its extension; a "." in a folder name is not one.
std::wstring WithoutExtension(const std::wstring& path)
{
    const size_t dot = path.rfind(L'.');
    const size_t slash = path.rfind(L'/');
    // In "/opt/a.b/Update" the last dot is at 6 and the last slash at 8, so the dot belongs to a
    // folder and the path is returned whole. "/opt/a/Update.zip" becomes "/opt/a/Update".
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

}  // namespace

CZipManager::CZipManager() = default;

CZipManager::~CZipManager() = default;

// Successes pass through here too, so that the stored result does not keep the code of an earlier
// failure.
bool CZipManager::Finish(ZipResult result)
{
    SetZipLastResult(result);
    return result == ZipResult::Ok;
}

bool CZipManager::Fail(const wchar_t* text, ZipResult result)
{
    SetZipLastResult(result);
    ReportFailure(text, static_cast<std::uint32_t>(result));
    return false;
}

bool CZipManager::Open(const wchar_t* archivePath, const char* password)
{
    if (!archivePath) {
        ReportFailure(L"qelt: 压缩文件名为NULL.", 0);
        return Finish(ZipResult::BadArgument);
    }
    m_defaultUnzipDir = WithoutExtension(archivePath);
    // Drops the previous reader before the new archive is opened. If opening fails, m_reader stays
    // null and later calls are refused instead of working on the old archive.
    m_reader.reset();
    m_reader = ZipArchiveReader::Open(archivePath, password);
    if (!m_reader) {
        ReportFailure(L"qelt: 加载压缩文件失败.", 0);
        return Finish(ZipResult::CannotOpenOrCreate);
    }
    // A new reader knows nothing of values set earlier, so the kept ones are handed on at each
    // Open.
    m_reader->SetLimits(m_limits);
    m_reader->SetStopCheck(m_shouldStop);
    return Finish(ZipResult::Ok);
}

bool CZipManager::SetUnzipDir(const wchar_t* folder)
{
    if (!m_reader)
        return Fail(L"qelt: 设置压缩路径失败.", ZipResult::BadArgument);
    m_reader->SetBaseFolder(folder ? std::wstring(folder) : m_defaultUnzipDir);
    return Finish(ZipResult::Ok);
}

bool CZipManager::GetItemCount(int& count)
{
    if (!m_reader)
        return Finish(ZipResult::BadArgument);
    count = m_reader->EntryCount();
    return Finish(ZipResult::Ok);
}

bool CZipManager::GetItemName(int index, std::wstring& name)
{
    if (!m_reader)
        return Finish(ZipResult::BadArgument);
    ZipEntry entry;
    const ZipResult result = m_reader->Describe(index, entry);
    // On failure the caller's name is left unchanged.
    if (result == ZipResult::Ok)
        name = entry.name;
    return Finish(result);
}

bool CZipManager::UnzipItemByName(const wchar_t* entryName, const wchar_t* outputPath)
{
    if (!entryName)
        return Fail(L"qelt: 待解压的子项名为NULL.", ZipResult::BadArgument);
    if (!m_reader || !outputPath)
        return Fail(L"qelt: 解压子项失败.", ZipResult::BadArgument);
    int index = -1;
    if (const ZipResult found = m_reader->Find(entryName, index); found != ZipResult::Ok)
        return Fail(L"qelt: 查找待解压的子项失败.", found);
    const std::wstring output(outputPath);
    const size_t slash = output.rfind(L'/');
    // Only the last component counts: "/tmp/x/readme.txt" gives "readme.txt", and the folder part
    // is dropped in favour of the extraction folder.
    const std::wstring fileName = slash == std::wstring::npos ? output : output.substr(slash + 1);
    if (const ZipResult unzipped = m_reader->Unzip(index, fileName); unzipped != ZipResult::Ok)
        return Fail(L"qelt: 解压子项失败.", unzipped);
    return Finish(ZipResult::Ok);
}

bool CZipManager::UnzipItemByIndex(int index, const wchar_t* outputPath)
{
    if (!m_reader || !outputPath)
        return Finish(ZipResult::BadArgument);
    // Unlike UnzipItemByName, this passes outputPath on whole, including its folders.
    return Finish(m_reader->Unzip(index, outputPath));
}

bool CZipManager::UnzipAll()
{
    if (!m_reader)
        return Finish(ZipResult::BadArgument);
    // Checked before the loop, so an archive over the limits fails before its first entry is
    // written.
    if (const ZipResult checked = m_reader->CheckLimits(); checked != ZipResult::Ok)
        return Finish(checked);
    for (int index = 0; index < m_reader->EntryCount(); ++index) {
        ZipEntry entry;
        // The entry is described first because its cleaned name serves as the output path.
        ZipResult result = m_reader->Describe(index, entry);
        if (result == ZipResult::Ok)
            result = m_reader->Unzip(index, entry.name);
        if (result != ZipResult::Ok)
            return Finish(result);
    }
    return Finish(ZipResult::Ok);
}

void CZipManager::Release()
{
    // The archive interface's own way to end an object made with new, for
    // callers that hold it by pointer only; owners use std::unique_ptr.
    delete this;
}

bool CZipManager::GetItem(int index, ZipEntry& entry)
{
    if (!m_reader)
        return Finish(ZipResult::BadArgument);
    return Finish(m_reader->Describe(index, entry));
}

bool CZipManager::ReadItemByName(const wchar_t* entryName, std::string& bytes, std::uint64_t maxBytes)
{
    if (!m_reader || !entryName)
        return Finish(ZipResult::BadArgument);
    int index = -1;
    // A missing entry ends here with Find's code, and bytes is left untouched.
    if (const ZipResult found = m_reader->Find(entryName, index); found != ZipResult::Ok)
        return Finish(found);
    return Finish(m_reader->ReadToMemory(index, bytes, maxBytes));
}

void CZipManager::SetLimits(const ZipLimits& limits)
{
    // Stored for the next Open and passed on at once if an archive is already open.
    m_limits = limits;
    if (m_reader)
        m_reader->SetLimits(limits);
}

void CZipManager::SetStopCheck(std::function<bool()> shouldStop)
{
    m_shouldStop = std::move(shouldStop);
    if (m_reader)
        m_reader->SetStopCheck(m_shouldStop);
}
