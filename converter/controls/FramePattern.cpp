/*
 * Splits a frame attribute at its first bar, parses the count and formats the pattern once for
 * each frame number. Formatting copies the pattern character by character and tries a conversion
 * at each percent sign until one has been expanded. The number becomes text through
 * std::to_wstring and padding, so the pattern never reaches a printf-style function. For example,
 * "img%03d.png|2" appends "img001.png" and "img002.png".
 */
#include "FramePattern.h"

#include "AttributeParsing.h"

#include <algorithm>
#include <cwctype>

namespace {

// Reads "%[0|-][width](d|i|u)" at text[pos] (just after the '%'); false when
// it is no integer conversion.
bool ReadConversion(std::wstring_view text, size_t& pos, bool& zeroPad, bool& leftAlign, size_t& width)
{
    size_t at = pos;
    zeroPad = leftAlign = false;
    for (; at < text.size() && (text[at] == L'0' || text[at] == L'-'); ++at)
        (text[at] == L'0' ? zeroPad : leftAlign) = true;
    width = 0;
    // Capping after every digit keeps the product from overflowing however many digits follow:
    // "999" goes 9, 64, 64.
    for (; at < text.size() && std::iswdigit(static_cast<wint_t>(text[at])); ++at)
        width = std::min<size_t>(width * 10 + static_cast<size_t>(text[at] - L'0'), 64);
    if (at >= text.size() || (text[at] != L'd' && text[at] != L'i' && text[at] != L'u'))
        return false;
    // The position moves only on success, past the conversion letter.
    pos = at + 1;
    return true;
}

std::wstring Pad(std::wstring digits, bool zeroPad, bool leftAlign, size_t width)
{
    if (digits.size() >= width)
        return digits;
    const size_t fill = width - digits.size();
    if (leftAlign)
        return digits + std::wstring(fill, L' ');
    if (!zeroPad)
        return std::wstring(fill, L' ') + digits;
    // Zeros go in after a minus sign, so -5 at width 4 becomes "-005"; space padding goes before
    // the sign.
    const size_t sign = digits[0] == L'-' ? 1 : 0;
    return digits.insert(sign, fill, L'0');
}

}  // namespace

std::wstring FramePattern::Format(std::wstring_view pattern, int number)
{
    std::wstring out;
    bool expanded = false;
    for (size_t i = 0; i < pattern.size();) {
        if (pattern[i] != L'%') {
            out += pattern[i++];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == L'%') {
            out += L'%';
            i += 2;
            continue;
        }
        size_t next = i + 1;
        bool zeroPad = false, leftAlign = false;
        size_t width = 0;
        if (!expanded && ReadConversion(pattern, next, zeroPad, leftAlign, width)) {
            // As in printf, left alignment overrides the zero flag, so no zeros are ever added
            // after the number.
            out += Pad(std::to_wstring(number), zeroPad && !leftAlign, leftAlign, width);
            expanded = true;
            i = next;
            continue;
        }
        // A percent sign that starts no usable conversion is copied alone, and the characters
        // after it follow as ordinary text.
        out += pattern[i++];
    }
    return out;
}

int FramePattern::AppendFrames(std::wstring_view attribute, std::vector<std::wstring>& frames)
{
    const size_t bar = attribute.find(L'|');
    const std::wstring_view pattern = attribute.substr(0, bar);
    const std::wstring_view countText = bar == std::wstring_view::npos ? attribute : attribute.substr(bar + 1);
    const int count = static_cast<int>(duikit::ParseInt(countText));
    // A count of zero or below appends nothing, yet is still returned as parsed.
    for (int i = 1; i <= count; ++i)
        frames.push_back(Format(pattern, i));
    return count;
}
