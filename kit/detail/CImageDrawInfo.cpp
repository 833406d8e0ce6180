/*
 * Fills a draw description from quoted key and value pairs. Keys that are absent leave the
 * defaults in place, and unknown keys are ignored.
 */
#include "CImageDrawInfo.h"

#include "AttributeParsing.h"

#include <algorithm>

namespace duikit::detail {

CImageDrawInfo CImageDrawInfo::Parse(std::wstring_view description)
{
    CImageDrawInfo info;
    const auto pairs = ParseQuotedPairs(description);
    // Text without any pair is taken whole as the file name.
    if (pairs.empty()) {
        info.file = description;
        return info;
    }
    // The hasDest and hasSource flags tell a rectangle that was left out from one given as zeros.
    // fade is clamped before it is narrowed to a byte, so 300 becomes 255 and does not wrap to 44.
    for (const auto& [key, value] : pairs) {
        if (key == L"file" || key == L"res")
            info.file = value;
        else if (key == L"dest")
            info.dest = ParseRect(value), info.hasDest = true;
        else if (key == L"source")
            info.source = ParseRect(value), info.hasSource = true;
        else if (key == L"corner")
            info.corner = ParseRect(value);
        else if (key == L"fade")
            info.fade = static_cast<BYTE>(std::clamp(ParseInt(value), 0L, 255L));
        else if (key == L"mask")
            info.mask = ParseColor(value);
        else if (key == L"hole")
            info.hole = ParseBool(value);
    }
    return info;
}

}  // namespace duikit::detail
