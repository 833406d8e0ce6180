/*
 * Maps a format to its file ending and its ImageMagick name, which differ beyond case for JPEG:
 * "jpg" and "JPEG".
 */
#include "OutputFormat.h"

std::wstring ExtensionFor(OutputFormat format)
{
    switch (format) {
    case OutputFormat::Png:
        return L"png";
    case OutputFormat::Jpeg:
        return L"jpg";
    case OutputFormat::Bmp:
        return L"bmp";
    case OutputFormat::None:
        // Falls out to the empty result, as values outside the enumeration do.
        break;
    }
    return {};
}

std::string FormatName(OutputFormat format)
{
    switch (format) {
    case OutputFormat::Png:
        return "PNG";
    case OutputFormat::Jpeg:
        return "JPEG";
    case OutputFormat::Bmp:
        return "BMP";
    case OutputFormat::None:
        break;
    }
    return {};
}
