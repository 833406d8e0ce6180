#pragma once

#include "KitTypes.h"

#include <QImage>

#include <map>
#include <string>
#include <utility>

namespace duikit::detail {

// Decoded skin images by name (and mask colour), shared by every window of
// the process; dropped when the resource source changes. UI thread only.
class CImageCache {
public:
    static CImageCache& Instance();
    // Null when the image is missing or undecodable (remembered, not retried).
    const QImage* Get(const std::wstring& name, DWORD mask = 0);

private:
    static std::wstring Key(const std::wstring& name);
    void DropIfStale();

    std::map<std::pair<std::wstring, DWORD>, QImage> m_images;
    unsigned m_generation = 0;
};

}  // namespace duikit::detail
