#include "OutputPath.h"

#include "ConversionItem.h"

namespace {

std::wstring BaseName(const std::wstring& path)
{
    const std::wstring::size_type slash = path.find_last_of(L'/');
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    return name.substr(0, name.find_last_of(L'.'));
}

}  // namespace

std::wstring ExtensionForOutputType(std::int32_t outputType)
{
    switch (outputType) {
    case OUTPUT_PNG:
        return L"png";
    case OUTPUT_JPG:
        return L"jpg";
    case OUTPUT_BMP:
        return L"bmp";
    default:
        return {};
    }
}

std::wstring BuildOutputPath(const std::wstring& outputFolder, const std::wstring& inputPath, std::int32_t outputType)
{
    return outputFolder + L"/" + BaseName(inputPath) + L"." + ExtensionForOutputType(outputType);
}
