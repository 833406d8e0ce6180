/*
 * Turns attribute text into numbers, colours, rectangles and name-value pairs. Nothing here
 * reports an error: malformed input yields zeros, or whatever was read before the fault. ParseRect
 * and ParseSize build on ParseIntList, which in turn hands each comma-separated piece to ParseInt.
 */
#include "AttributeParsing.h"

#include <cwctype>

namespace duikit {

bool EqualsNoCase(std::wstring_view a, std::wstring_view b)
{
    // Equal lengths are required first, so one index stays in range for both views.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    return true;
}

// Skips leading blanks, takes one optional sign and stops at the first character that is no digit:
// " -12px" gives -12, and text without digits gives 0.
long ParseInt(std::wstring_view text)
{
    size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+'))
        negative = text[i++] == L'-';
    long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        // Tested before multiplying, so the largest result is 1000000009, which fits a 32-bit
        // long. Further digits are dropped: "1234567890" gives 123456789.
        if (value > 100000000L)
            break;  // layouts never need more; avoids overflow
        value = value * 10 + (text[i] - L'0');
    }
    return negative ? -value : value;
}

bool ParseBool(std::wstring_view text)
{
    return EqualsNoCase(text, L"true");
}

std::vector<long> ParseIntList(std::wstring_view text)
{
    std::vector<long> values;
    size_t start = 0;
    // The <= lets an empty last piece count: empty text gives a single 0, and "1," gives 1 and 0.
    while (start <= text.size()) {
        const size_t comma = text.find(L',', start);
        const size_t end = comma == std::wstring_view::npos ? text.size() : comma;
        values.push_back(ParseInt(text.substr(start, end - start)));
        if (comma == std::wstring_view::npos)
            break;
        start = comma + 1;
    }
    return values;
}

RECT ParseRect(std::wstring_view text)
{
    const std::vector<long> v = ParseIntList(text);
    // Missing entries read as 0, so "5,10" becomes 5, 10, 0, 0; entries after the fourth are
    // ignored.
    const auto at = [&](size_t i) { return i < v.size() ? v[i] : 0L; };
    return RECT{at(0), at(1), at(2), at(3)};
}

SIZE ParseSize(std::wstring_view text)
{
    const std::vector<long> v = ParseIntList(text);
    return SIZE{v.size() > 0 ? v[0] : 0, v.size() > 1 ? v[1] : 0};
}

DWORD ParseColor(std::wstring_view text)
{
    if (!text.empty() && text.front() == L'#')
        text.remove_prefix(1);
    DWORD value = 0;
    size_t digits = 0;
    for (; digits < text.size() && digits < 8 && std::iswxdigit(static_cast<wint_t>(text[digits])); ++digits) {
        const wchar_t c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(text[digits])));
        value = value * 16 + static_cast<DWORD>(c <= L'9' ? c - L'0' : c - L'a' + 10);
    }
    // Six digits carry no alpha and are made opaque: "#FF8000" becomes 0xFFFF8000. Any other count
    // is returned as read, so eight digits keep their own alpha.
    return digits == 6 ? value | 0xFF000000u : value;
}

// Reads name='value' pairs in either kind of quote; the quote must directly follow the equals
// sign. The first malformed pair ends the reading, and the pairs before it are kept.
std::vector<std::pair<std::wstring, std::wstring>> ParseQuotedPairs(std::wstring_view text)
{
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t eq = text.find(L'=', pos);
        if (eq == std::wstring_view::npos || eq + 1 >= text.size())
            break;
        const wchar_t quote = text[eq + 1];
        if (quote != L'\'' && quote != L'"')
            break;
        // Searches for the same quote that opened the value, so the other kind may appear inside
        // it.
        const size_t close = text.find(quote, eq + 2);
        if (close == std::wstring_view::npos)
            break;
        // Blanks around the name are trimmed, which allows spaces between pairs; the value is kept
        // exactly as quoted.
        std::wstring_view key = text.substr(pos, eq - pos);
        while (!key.empty() && std::iswspace(static_cast<wint_t>(key.front())))
            key.remove_prefix(1);
        while (!key.empty() && std::iswspace(static_cast<wint_t>(key.back())))
            key.remove_suffix(1);
        pairs.emplace_back(std::wstring(key), std::wstring(text.substr(eq + 2, close - eq - 2)));
        pos = close + 1;
    }
    return pairs;
}

}  // namespace duikit
