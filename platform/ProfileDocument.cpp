/*
 * Splits INI text into lines, finds sections and keys by scanning them from the top, and joins
 * them again for writing. Each line is a pair of views, into the original text or, for edited
 * lines, into strings the document keeps, so both must stay in place as long as the lines do.
 * Names and values are trimmed when looked at and not when stored, which lets untouched lines come
 * back byte for byte.
 */
#include "ProfileDocument.h"

#include "CaseFold.h"
#include "TextEncoding.h"

namespace platform {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr size_t npos = std::string::npos;

template <class View>
View Trim(View text)
{
    using Char = typename View::value_type;
    // The zero ends the set for the find calls and is not itself trimmed.
    constexpr Char kBlanks[] = {Char(' '), Char('\t'), Char(0)};
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string TrimmedUtf8(std::wstring_view text)
{
    return WideToUtf8(Trim(text));
}

// No closing bracket is needed: "[Main" is a header too, and its name then runs to the end of the
// line.
bool IsSectionHeader(std::string_view trimmed)
{
    return !trimmed.empty() && trimmed[0] == '[';
}

// Needs a line that passed IsSectionHeader, as substr(1) throws on an empty one. Text after the
// bracket is dropped: "[ Main ] x" gives "Main".
std::string_view SectionName(std::string_view trimmed)
{
    const std::string_view inside = trimmed.substr(1);
    return Trim(inside.substr(0, inside.find(']')));
}

// The key of a "key=value" line, or nothing for other lines.
std::optional<std::string_view> KeyName(std::string_view trimmed)
{
    // Finding "=" also proves the line is not empty, which makes trimmed[0] valid below.
    const size_t equals = trimmed.find('=');
    if (equals == npos || IsSectionHeader(trimmed) || trimmed[0] == ';')
        return std::nullopt;
    return Trim(trimmed.substr(0, equals));
}

// Removes one pair at most, and a lone quote stays. Blanks inside the quotes survive because Find
// trims before this call and not after it.
std::string_view Unquote(std::string_view value)
{
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

ProfileDocument::ProfileDocument(std::string text) : m_text(std::move(text))
{
    std::string_view rest = m_text;
    // Left in the first line, the mark would hide a "[" behind it and the header would not be
    // recognised.
    if (rest.starts_with(kByteOrderMark)) {
        m_byteOrderMark = rest.substr(0, kByteOrderMark.size());
        rest.remove_prefix(kByteOrderMark.size());
    }
    while (!rest.empty()) {
        const size_t newline = rest.find('\n');
        if (newline == npos) {
            m_lines.push_back({rest, ""});
            break;
        }
        // "a\r\nb" becomes "a" with "\r\n" and "b" with no end. A "\r" elsewhere stays in the
        // body.
        const bool crlf = newline > 0 && rest[newline - 1] == '\r';
        m_lines.push_back({rest.substr(0, crlf ? newline - 1 : newline), crlf ? "\r\n" : "\n"});
        rest.remove_prefix(newline + 1);
    }
}

size_t ProfileDocument::FindSection(std::string_view section) const
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const std::string_view trimmed = Trim(m_lines[i].body);
        if (IsSectionHeader(trimmed) && Utf8EqualsIgnoringCase(SectionName(trimmed), section))
            return i;
    }
    return npos;
}

// For the last section this is m_lines.size(), one past the last valid index.
size_t ProfileDocument::SectionEnd(size_t header) const
{
    size_t i = header + 1;
    while (i < m_lines.size() && !IsSectionHeader(Trim(m_lines[i].body)))
        ++i;
    return i;
}

// Starts below the header, so lines above the file's first header are never searched.
size_t ProfileDocument::FindKey(size_t header, std::string_view key) const
{
    const size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
        const auto name = KeyName(Trim(m_lines[i].body));
        if (name && Utf8EqualsIgnoringCase(*name, key))
            return i;
    }
    return npos;
}

std::optional<std::wstring> ProfileDocument::Find(std::wstring_view section, std::wstring_view key) const
{
    const size_t header = FindSection(TrimmedUtf8(section));
    if (header == npos)
        return std::nullopt;
    const size_t line = FindKey(header, TrimmedUtf8(key));
    if (line == npos)
        return std::nullopt;
    // FindKey accepts only lines with "=", so the find below succeeds. The first one splits: "path
    // = a=b" gives "a=b".
    const std::string_view trimmed = Trim(m_lines[line].body);
    return Utf8ToWide(Unquote(Trim(trimmed.substr(trimmed.find('=') + 1))));
}

bool ProfileDocument::CanStore(std::wstring_view section, std::wstring_view key, std::wstring_view value)
{
    const auto breaksLines = [](std::wstring_view text) {
        // The explicit length keeps the NUL in the set; a plain literal would end before it.
        return text.find_first_of(std::wstring_view(L"\r\n\0", 3)) != std::wstring_view::npos;
    };
    // Set writes the key trimmed, so " ;x" must be judged by its ";".
    const std::wstring_view trimmedKey = Trim(key);
    return !breaksLines(section) && !breaksLines(key) && !breaksLines(value) &&
           section.find(L']') == std::wstring_view::npos && key.find(L'=') == std::wstring_view::npos &&
           !trimmedKey.starts_with(L'[') && !trimmedKey.starts_with(L';');
}

bool ProfileDocument::Set(std::wstring_view section, std::wstring_view key, std::wstring_view value)
{
    if (!CanStore(section, key, value))
        return false;
    const std::string sectionText = TrimmedUtf8(section);
    const std::string keyText = TrimmedUtf8(key);
    const std::string valueText = WideToUtf8(value);

    const size_t header = FindSection(sectionText);
    if (header == npos) {
        // One blank line sets the new section apart, unless the file is empty or already ends in a
        // blank line.
        if (!m_lines.empty() && !Trim(m_lines.back().body).empty())
            InsertLine(m_lines.size(), "");
        InsertLine(m_lines.size(), "[" + sectionText + "]");
        InsertLine(m_lines.size(), keyText + "=" + valueText);
        return true;
    }

    if (const size_t line = FindKey(header, keyText); line != npos) {
        // Keeps the file's spelling of the key; only the value changes.
        const std::string_view trimmed = Trim(m_lines[line].body);
        // Blanks around the name and value go: "  Size = 3" set to 5 becomes "Size=5".
        ReplaceLine(line, std::string(Trim(trimmed.substr(0, trimmed.find('=')))) + "=" + valueText);
        return true;
    }

    // After the section's last key, so blank lines and comments that lead
    // into the next section stay with it.
    size_t insertAt = header + 1;
    const size_t end = SectionEnd(header);
    // With the header at 0, "a=1" at 1, a blank line at 2 and the next header at 3, the key goes
    // in at 2. A section without keys gets it right under its header.
    for (size_t i = header + 1; i < end; ++i) {
        if (KeyName(Trim(m_lines[i].body)))
            insertAt = i + 1;
    }
    InsertLine(insertAt, keyText + "=" + valueText);
    return true;
}

// The first line decides for files with mixed line ends.
std::string_view ProfileDocument::LineEnd() const
{
    return !m_lines.empty() && m_lines.front().end == "\r\n" ? "\r\n" : "\n";
}

void ProfileDocument::InsertLine(size_t at, std::string body)
{
    const std::string_view end = LineEnd();
    // A last line without an end would otherwise run together with the new one.
    if (at > 0 && m_lines[at - 1].end.empty())
        m_lines[at - 1].end = end;
    // Stored first, so that the line's view points at the string's final place.
    m_newBodies.push_back(std::move(body));
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), Line{m_newBodies.back(), end});
}

// The line keeps its own end, even an empty one.
void ProfileDocument::ReplaceLine(size_t at, std::string body)
{
    m_newBodies.push_back(std::move(body));
    m_lines[at].body = m_newBodies.back();
}

// Without edits this equals the text passed in, which is what lets a caller detect that nothing
// changed.
std::string ProfileDocument::Text() const
{
    std::string text(m_byteOrderMark);
    for (const auto& line : m_lines)
        text.append(line.body).append(line.end);
    return text;
}

}  // namespace platform
