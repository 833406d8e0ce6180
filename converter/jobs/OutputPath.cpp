/*
 * Builds the path of a converted file from folder, input name and format.
 */
#include "OutputPath.h"

namespace {

std::wstring BaseName(const std::wstring& path)
{
    const std::wstring::size_type slash = path.find_last_of(L'/');
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    // "a.b.png" gives "a.b"; without a dot, npos as the length keeps the whole name.
    return name.substr(0, name.find_last_of(L'.'));
}

}  // namespace

std::wstring BuildOutputPath(const std::wstring& outputFolder, const std::wstring& inputPath, OutputFormat format)
{
    return outputFolder + L"/" + BaseName(inputPath) + L"." + ExtensionFor(format);
}
