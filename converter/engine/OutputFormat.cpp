#include "OutputFormat.h"

#include <algorithm>
#include <cctype>

namespace {

std::string LowerCaseExtension(const std::string& path)
{
    const std::string::size_type slash = path.find_last_of('/');
    const std::string::size_type dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

}  // namespace

OutputFormat OutputFormatOf(const std::string& path)
{
    const std::string extension = LowerCaseExtension(path);
    if (extension == "png")
        return OutputFormat::Png;
    if (extension == "jpg" || extension == "jpeg")
        return OutputFormat::Jpeg;
    if (extension == "bmp")
        return OutputFormat::Bmp;
    return OutputFormat::None;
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
