/*
 * Compares names without regard to case by folding capitals to small letters, one code point at a
 * time. FoldCase(wchar_t) picks a script helper by range, and the string functions apply it to
 * each character; code points outside the handled ranges come back unchanged. No locale or shared
 * state is involved.
 */
#include "CaseFold.h"

#include "TextEncoding.h"

#include <algorithm>

namespace platform {

namespace {

bool In(wchar_t c, wchar_t first, wchar_t last)
{
    return c >= first && c <= last;
}

// Blocks where upper and lower case alternate: the capital sits on the even
// (or, with oddCapitals, the odd) code point and its small letter follows.
wchar_t FoldAlternating(wchar_t c, bool oddCapitals)
{
    // With even capitals 0x100 becomes 0x101 and 0x101 stays; with odd ones 0x139 becomes 0x13A.
    return ((c & 1) != 0) == oddCapitals ? c + 1 : c;
}

wchar_t FoldLatin(wchar_t c)
{
    if (In(c, L'A', L'Z'))
        return c + 32;
    // 0xD7 is the multiplication sign, which sits among the capitals and has no small form.
    if (In(c, 0xC0, 0xDE) && c != 0xD7)
        return c + 32;
    // The gaps are deliberate to keep: 0x130, 0x131 and 0x138 do not follow the pairing and stay
    // as they are.
    if (In(c, 0x100, 0x12F) || In(c, 0x132, 0x137) || In(c, 0x14A, 0x177))
        return FoldAlternating(c, false);
    if (In(c, 0x139, 0x148) || In(c, 0x179, 0x17E))
        return FoldAlternating(c, true);
    // The small form of this capital lies back in Latin-1, so neither block rule reaches it.
    if (c == 0x178)
        return 0xFF;
    if (In(c, 0x1E00, 0x1E95) || In(c, 0x1EA0, 0x1EFF))
        return FoldAlternating(c, false);
    return c;
}

wchar_t FoldGreekCyrillicArmenian(wchar_t c)
{
    // 0x3A2 is unassigned, hence the two ranges.
    if (In(c, 0x391, 0x3A1) || In(c, 0x3A3, 0x3AB))
        return c + 32;
    if (c == 0x386)
        return 0x3AC;
    if (In(c, 0x388, 0x38A))
        return c + 37;
    if (c == 0x38C)
        return 0x3CC;
    if (In(c, 0x38E, 0x38F))
        return c + 63;
    if (c == 0x3C2)  // final sigma folds to sigma
        return 0x3C3;
    if (In(c, 0x400, 0x40F))
        return c + 80;
    if (In(c, 0x410, 0x42F))
        return c + 32;
    if (In(c, 0x460, 0x481) || In(c, 0x48A, 0x4BF) || In(c, 0x4D0, 0x52F))
        return FoldAlternating(c, false);
    if (In(c, 0x4C1, 0x4CE))
        return FoldAlternating(c, true);
    // The small letter stands at the end of the block, just past the odd-capital pairs above.
    if (c == 0x4C0)
        return 0x4CF;
    if (In(c, 0x531, 0x556))
        return c + 48;
    return c;
}

}  // namespace

wchar_t FoldCase(wchar_t c)
{
    if (c < 0x370 || In(c, 0x1E00, 0x1EFF))
        return FoldLatin(c);
    if (c < 0x590)
        return FoldGreekCyrillicArmenian(c);
    if (In(c, 0xFF21, 0xFF3A))
        return c + 32;
    return c;
}

std::wstring FoldCase(std::wstring_view text)
{
    std::wstring folded(text);
    for (wchar_t& c : folded)
        c = FoldCase(c);
    return folded;
}

bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b)
{
    // Folding maps one character to one, so texts of different length can never match.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    }
    return true;
}

bool Utf8EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    const auto isAscii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    // Folding needs whole code points, so a multi-byte character cannot be folded byte by byte;
    // one such character in either text sends both through conversion.
    if (!std::all_of(a.begin(), a.end(), isAscii) || !std::all_of(b.begin(), b.end(), isAscii))
        return EqualsIgnoringCase(Utf8ToWide(a), Utf8ToWide(b));
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(static_cast<wchar_t>(a[i])) != FoldCase(static_cast<wchar_t>(b[i])))
            return false;
    }
    return true;
}

}  // namespace platform
