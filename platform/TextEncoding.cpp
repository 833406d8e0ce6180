/*
 * Converts between wide text, one code point per wchar_t, and UTF-8. WideToUtf8 encodes each
 * character through AppendUtf8, while Utf8ToWide calls DecodeUtf8 until the input index reaches
 * the end. Both directions apply the same IsScalarValue test, so surrogates and values above
 * 0x10FFFF become the replacement character.
 */
#include "TextEncoding.h"

namespace platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsScalarValue(char32_t cp)
{
    return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

// The first byte carries the length mark and the top bits, each further byte six more bits: U+20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (!IsScalarValue(cp))
        cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one sequence starting at text[i]; advances i past what was consumed.
// A malformed sequence consumes only its first byte so that the following
// valid characters survive.
char32_t DecodeUtf8(std::string_view text, size_t& i)
{
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80)
        return lead;

    int extra = 0;
    char32_t cp = 0;
    // The smallest code point that needs this length. It rejects overlong forms: C0 AF decodes to
    // 0x2F, which is below 0x80.
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return kReplacement;
    }

    // A separate cursor, copied to i only on success; every early return therefore leaves i just
    // past the lead byte.
    size_t j = i;
    for (int k = 0; k < extra; ++k, ++j) {
        if (j >= text.size())
            return kReplacement;
        const auto next = static_cast<unsigned char>(text[j]);
        if ((next & 0xC0) != 0x80)
            return kReplacement;
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < minimum || !IsScalarValue(cp))
        return kReplacement;
    i = j;
    return cp;
}

}  // namespace

std::string WideToUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t ch : text)
        AppendUtf8(out, static_cast<char32_t>(ch));
    return out;
}

std::wstring Utf8ToWide(std::string_view text)
{
    std::wstring out;
    // Each character consumes at least one byte, so the byte count is an upper bound and the loop
    // must end.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
        out += static_cast<wchar_t>(DecodeUtf8(text, i));
    return out;
}

}  // namespace platform
