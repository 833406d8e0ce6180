/*
 * Moves pixels between Qt images and the plain CPixelImage. A window grab and a decoded PNG both
 * pass through FromQImage, which brings them to one 32-bit format, and saving goes the other way.
 * An unknown window or an unreadable file gives an empty image.
 */
#include "CPixelImage.h"

#include "CWindowWnd.h"
#include "detail/CHostWidget.h"
#include "detail/CWindowTable.h"

#include <QImage>
#include <QPixmap>

namespace duikit {

namespace {

CPixelImage FromQImage(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    CPixelImage result;
    result.width = image.width();
    result.height = image.height();
    result.pixels.resize(static_cast<size_t>(result.width) * result.height);
    for (int y = 0; y < result.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::copy(line, line + result.width, result.pixels.begin() + static_cast<std::ptrdiff_t>(y) * result.width);
    }
    return result;
}

}  // namespace

CPixelImage CPixelImage::FromWindow(HWND hwnd)
{
    CWindowWnd* window = detail::CWindowTable::Instance().Window(hwnd);
    detail::CHostWidget* host = window ? window->GetHostWidget() : nullptr;
    return host ? FromQImage(host->grab().toImage()) : CPixelImage{};
}

CPixelImage CPixelImage::LoadPng(const std::string& path)
{
    const QImage image(QString::fromStdString(path), "PNG");
    return image.isNull() ? CPixelImage{} : FromQImage(image);
}

bool CPixelImage::SavePng(const std::string& path) const
{
    if (IsEmpty())
        return false;
    // The QImage only borrows the vector's memory, as rows of width * 4 bytes without padding, so
    // pixels must stay untouched until save has returned.
    const QImage image(reinterpret_cast<const uchar*>(pixels.data()), width, height, width * 4, QImage::Format_ARGB32);
    return image.save(QString::fromStdString(path), "PNG");
}

}  // namespace duikit
