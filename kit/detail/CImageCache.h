#pragma once

#include "KitTypes.h"

#include <QImage>

#include <array>
#include <map>
#include <string>
#include <utility>

namespace duikit::detail {

// Decoded skin images by name (and mask colour), shared by every window of
// the process; dropped when the resource source changes. An image named by an
// absolute path is a file that may change or come and go while the program
// runs (an account picture): it is read again whenever the file at that path
// is another one, or has another size or time, than when it was read. UI thread only.
class CImageCache {
public:
    static CImageCache& Instance();
    // Null when the image is missing or undecodable (remembered, not retried).
    const QImage* Get(const std::wstring& name, DWORD mask = 0);

private:
    // Identity, size and modification time of a file; zero for a skin image.
    using Stamp = std::array<long long, 4>;
    struct Entry {
        QImage image;
        Stamp stamp;
    };

    static std::wstring Key(const std::wstring& name);
    static Stamp StampOf(const std::wstring& name);
    void DropIfStale();

    std::map<std::pair<std::wstring, DWORD>, Entry> m_images;
    unsigned m_generation = 0;
};

}  // namespace duikit::detail
