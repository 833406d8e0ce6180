/*
 * Reads and changes single values in INI files by parsing the whole file into a ProfileDocument on
 * each call. Both readers share one lookup that turns a failed read into a missing value, so an
 * unreadable file also yields the default. A write edits the content that AtomicFile's Update
 * hands it and skips the rewrite when the text comes out the same.
 */
#include "Profile.h"

#include "AtomicFile.h"
#include "ProfileDocument.h"
#include "TextEncoding.h"

#include <cstdint>
#include <optional>

namespace platform {

namespace {

std::optional<std::wstring> FindValue(std::wstring_view section, std::wstring_view key, std::wstring_view path)
{
    std::string text;
    if (AtomicFile(WideToUtf8(path)).Read(text) != 0)
        return std::nullopt;
    return ProfileDocument(std::move(text)).Find(section, key);
}

// Takes one sign at most, so "+-5" has no leading digits and gives 0.
int ParseLeadingInteger(std::wstring_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t'))
        ++i;
    const bool negative = i < text.size() && text[i] == L'-';
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+'))
        ++i;
    std::uint32_t value = 0;  // unsigned, so overflow wraps instead of being undefined
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        value = value * 10 + static_cast<std::uint32_t>(text[i] - L'0');
    // Negating while still unsigned lets "-2147483648" through: 2147483648 negates to itself and
    // converts to the lowest int.
    return static_cast<int>(negative ? 0u - value : value);
}

}  // namespace

std::wstring ReadProfileString(std::wstring_view section, std::wstring_view key, std::wstring_view defaultValue,
                               size_t bufferChars, std::wstring_view path)
{
    // Without this, bufferChars - 1 would wrap to the largest size_t and nothing would be cut.
    if (bufferChars == 0)
        return {};
    std::wstring value = FindValue(section, key, path).value_or(std::wstring(defaultValue));
    if (value.size() > bufferChars - 1)
        value.resize(bufferChars - 1);
    return value;
}

int ReadProfileInt(std::wstring_view section, std::wstring_view key, int defaultValue, std::wstring_view path)
{
    const auto value = FindValue(section, key, path);
    return value ? ParseLeadingInteger(*value) : defaultValue;
}

bool WriteProfileString(std::wstring_view section, std::wstring_view key, std::wstring_view value,
                        std::wstring_view path)
{
    // Tested before the file is touched; Set repeats the test, so its result can be ignored below.
    if (!ProfileDocument::CanStore(section, key, value))
        return false;
    const int error = AtomicFile(WideToUtf8(path)).Update([&](std::string& content, bool) {
        ProfileDocument document(content);  // a copy: `content` is compared below
        document.Set(section, key, value);
        std::string changed = document.Text();
        if (changed == content)
            return AtomicFile::Edit::Keep;
        content = std::move(changed);
        return AtomicFile::Edit::Write;
    });
    return error == 0;
}

}  // namespace platform
