/*
 * Reads whole layouts and images from the current zip or, without one, from files under a folder.
 * The setters prepare a new source first and swap it in under m_lock, raising the generation with
 * it. Load takes a reference to the zip under the lock and reads after releasing it, so an archive
 * replaced meanwhile lives until that read ends.
 */
#include "CResourceStore.h"

#include "CZipArchive.h"
#include "QtConvert.h"

#include <QFile>

namespace duikit::detail {

namespace {

// 67,108,864 bytes; a file of exactly this size is still read.
constexpr qint64 kMaxFileBytes = 64 << 20;

bool ReadWholeFile(const QString& path, std::vector<unsigned char>& out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return false;
    const QByteArray bytes = file.readAll();
    out.assign(bytes.begin(), bytes.end());
    return true;
}

bool IsAbsolute(const std::wstring& path)
{
    return !path.empty() && path.front() == L'/';
}

}  // namespace

CResourceStore& CResourceStore::Instance()
{
    static CResourceStore store;
    return store;
}

void CResourceStore::SetFolder(const std::wstring& folder)
{
    std::lock_guard guard(m_lock);
    m_folder = folder;
    ++m_generation;
}

std::wstring CResourceStore::Folder() const
{
    std::lock_guard guard(m_lock);
    return m_folder;
}

bool CResourceStore::SetZip(const void* data, std::size_t size)
{
    {
        // Every window of a program names the same embedded zip; keep it open.
        std::lock_guard guard(m_lock);
        if (m_zip && m_zipData == data && m_zipSize == size)
            return true;
    }
    // Opened outside the lock; when this fails, the source set before stays in use.
    auto zip = std::make_shared<CZipArchive>(data, size, false);
    if (!zip->IsOpen())
        return false;
    std::lock_guard guard(m_lock);
    m_zip = std::move(zip);
    m_zipData = data;
    m_zipSize = size;
    ++m_generation;
    return true;
}

bool CResourceStore::SetZipFile(const std::wstring& path)
{
    std::vector<unsigned char> bytes;
    // Folder and name are joined with nothing between them: "/skin/" and "a.zip" give
    // "/skin/a.zip", but "/skin" would give "/skina.zip".
    const std::wstring full = IsAbsolute(path) ? path : Folder() + path;
    if (!ReadWholeFile(ToQString(full), bytes))
        return false;
    // The archive copies the bytes, because this buffer ends with the call.
    auto zip = std::make_shared<CZipArchive>(bytes.data(), bytes.size(), true);
    if (!zip->IsOpen())
        return false;
    std::lock_guard guard(m_lock);
    m_zip = std::move(zip);
    // With no address remembered, a later SetZip for the earlier bytes opens them again instead of
    // returning early.
    m_zipData = nullptr;
    ++m_generation;
    return true;
}

void CResourceStore::ClearZip()
{
    std::lock_guard guard(m_lock);
    m_zipData = nullptr;
    if (!m_zip)
        return;
    m_zip.reset();
    ++m_generation;
}

bool CResourceStore::HasZip() const
{
    std::lock_guard guard(m_lock);
    return m_zip != nullptr;
}

bool CResourceStore::Load(const std::wstring& name, std::vector<unsigned char>& out)
{
    std::shared_ptr<CZipArchive> zip;
    {
        std::lock_guard guard(m_lock);
        zip = m_zip;
    }
    // An absolute name is a file of the user's (an account picture), never part of the skin.
    if (zip && !IsAbsolute(name))
        return zip->Read(ToQString(name).toStdString(), out);
    return LoadFromFolder(name, out);
}

bool CResourceStore::LoadFromFolder(const std::wstring& name, std::vector<unsigned char>& out) const
{
    QString path = ToQString(IsAbsolute(name) ? name : Folder() + name);
    // Layouts may name files with backslashes; the folder part is converted too.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return ReadWholeFile(path, out);
}

}  // namespace duikit::detail
