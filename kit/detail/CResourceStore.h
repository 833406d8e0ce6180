#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace duikit::detail {

class CZipArchive;

// Where layouts and images come from: the zip set last (embedded or a file),
// else the resource folder. One per process, like the skin.
class CResourceStore {
public:
    static CResourceStore& Instance();

    void SetFolder(const std::wstring& folder);
    std::wstring Folder() const;
    // Static bytes (not copied); false when they are no zip.
    bool SetZip(const void* data, std::size_t size);
    // A zip file (relative names are inside the folder); false when unreadable.
    bool SetZipFile(const std::wstring& path);
    void ClearZip();
    bool HasZip() const;
    // Changes whenever the source changes, so caches know to drop stale data.
    unsigned Generation() const { return m_generation; }

    // An absolute name is always read from the file system.
    bool Load(const std::wstring& name, std::vector<unsigned char>& out);

private:
    bool LoadFromFolder(const std::wstring& name, std::vector<unsigned char>& out) const;

    mutable std::mutex m_lock;
    std::wstring m_folder;
    std::shared_ptr<CZipArchive> m_zip;
    const void* m_zipData = nullptr;  // static bytes the zip reads, when embedded
    std::size_t m_zipSize = 0;
    unsigned m_generation = 0;
};

}  // namespace duikit::detail
