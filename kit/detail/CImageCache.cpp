/*
 * Loads images through the resource store and keeps the decoded result, failures included, under
 * name and mask colour. Get first empties the cache if the store's generation has moved on, then
 * compares the file's stamp with the stored one and decodes only when the entry is new or its
 * stamp differs.
 */
#include "CImageCache.h"

#include "CResourceStore.h"

#include <QString>

#include <sys/stat.h>

#include <cwctype>
#include <vector>

namespace duikit::detail {

namespace {

QImage Decode(const std::wstring& name, DWORD mask)
{
    std::vector<unsigned char> bytes;
    if (!CResourceStore::Instance().Load(name, bytes))
        return {};
    QImage image = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()));
    if (image.isNull())
        return {};
    // Mask matching needs plain colour values, so the image is premultiplied only at the end.
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (mask) {
        // The mask colour stands for transparency in older skin images.
        const QRgb key = static_cast<QRgb>(mask) | 0xFF000000u;
        // Alpha is ignored in the comparison: mask 0x00FF00FF gives key 0xFFFF00FF, which matches
        // that colour at any opacity. A mask of 0 means no mask, so black cannot be one unless its
        // alpha bits are set.
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] | 0xFF000000u) == key)
                    line[x] = 0;
        }
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

CImageCache& CImageCache::Instance()
{
    static CImageCache cache;
    return cache;
}

// Folds case and separators so that Skin\Btn.PNG and skin/btn.png share one entry.
std::wstring CImageCache::Key(const std::wstring& name)
{
    std::wstring key = name;
    for (auto& c : key)
        c = c == L'\\' ? L'/' : static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return key;
}

void CImageCache::DropIfStale()
{
    const unsigned generation = CResourceStore::Instance().Generation();
    if (generation == m_generation)
        return;
    m_images.clear();
    m_generation = generation;
}

CImageCache::Stamp CImageCache::StampOf(const std::wstring& name)
{
    if (name.empty() || name.front() != L'/')
        return {};
    struct stat info {};
    // A missing file gets a stamp no existing file has, so its failed entry is decoded again once
    // the file appears.
    if (::stat(QString::fromStdWString(name).toUtf8().constData(), &info) != 0)
        return {-1, -1, -1, -1};
    return {static_cast<long long>(info.st_ino), static_cast<long long>(info.st_size),
            static_cast<long long>(info.st_mtim.tv_sec), static_cast<long long>(info.st_mtim.tv_nsec)};
}

const QImage* CImageCache::Get(const std::wstring& name, DWORD mask)
{
    DropIfStale();
    // Absolute paths are not folded: the file system tells their case apart.
    const bool file = !name.empty() && name.front() == L'/';
    const auto key = std::make_pair(file ? name : Key(name), mask);
    // Taken before decoding, so a file that changes during the read shows a different stamp at the
    // next call.
    const Stamp stamp = StampOf(name);
    auto it = m_images.find(key);
    if (it == m_images.end())
        it = m_images.emplace(key, Entry{Decode(name, mask), stamp}).first;
    else if (it->second.stamp != stamp)
        it->second = Entry{Decode(name, mask), stamp};
    // The map keeps its entries in place, so the pointer survives later insertions. It ends when a
    // new generation clears the cache, and a re-read replaces the image behind it.
    return it->second.image.isNull() ? nullptr : &it->second.image;
}

}  // namespace duikit::detail
