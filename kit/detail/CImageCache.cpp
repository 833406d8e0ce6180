#include "CImageCache.h"

#include "CResourceStore.h"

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
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (mask) {
        // The mask colour stands for transparency in older skin images.
        const QRgb key = static_cast<QRgb>(mask) | 0xFF000000u;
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

const QImage* CImageCache::Get(const std::wstring& name, DWORD mask)
{
    DropIfStale();
    const auto key = std::make_pair(Key(name), mask);
    auto it = m_images.find(key);
    if (it == m_images.end())
        it = m_images.emplace(key, Decode(name, mask)).first;
    return it->second.isNull() ? nullptr : &it->second;
}

}  // namespace duikit::detail
