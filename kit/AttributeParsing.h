#pragma once

#include "KitTypes.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Reading the values of layout attributes. Malformed numbers read as 0, so a
// typo in a skin degrades a control instead of failing a window.
namespace duikit {

bool EqualsNoCase(std::wstring_view a, std::wstring_view b);
long ParseInt(std::wstring_view text);
bool ParseBool(std::wstring_view text);
// "l,t,r,b"; missing members are 0.
RECT ParseRect(std::wstring_view text);
// "cx,cy"
SIZE ParseSize(std::wstring_view text);
// "#AARRGGBB" or "#RRGGBB" (opaque); 0xAARRGGBB.
DWORD ParseColor(std::wstring_view text);
// The numbers of a comma-separated list, in order.
std::vector<long> ParseIntList(std::wstring_view text);
// key='value' pairs separated by blanks (also key="value"); a text without
// any '=' yields no pairs.
std::vector<std::pair<std::wstring, std::wstring>> ParseQuotedPairs(std::wstring_view text);

}  // namespace duikit
