/*
 * Turns the text of a values file into a KeyValues object and back, and looks up or changes values
 * in it. Parse checks the escapes of each record before storing it, and the other methods rely on
 * that: Unescape and EscapedName do no checking of their own. Value records stay in escaped form,
 * so Find decodes just the one it returns and Set encodes what it writes.
 */
#include "KeyValues.h"

#include "CaseFold.h"
#include "TextEncoding.h"

namespace platform {

namespace {

constexpr std::string_view kFormatLine = "pictavo-key-store 1";
constexpr std::string_view kKeyRecord = "key ";
constexpr std::string_view kStringRecord = "sz ";

std::string Escape(std::wstring_view text)
{
    std::string escaped;
    for (const char c : WideToUtf8(text)) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\0':
            escaped += "\\0";
            break;
        case '=':
            escaped += "\\=";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Length of the text up to its first bare "=" (or all of it), or npos when
// an escape is malformed.
size_t EscapedLength(std::string_view text, bool stopAtEquals)
{
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '=' && stopAtEquals)
            return i;
        if (text[i] != '\\')
            continue;
        // The increment steps over the escaped character, so "\=" is not taken for a separator. A
        // backslash at the very end, or before a character outside this set, is malformed.
        if (++i == text.size() || std::string_view("\\nr0=").find(text[i]) == std::string_view::npos)
            return std::string_view::npos;
    }
    return text.size();
}

// Expects text that EscapedLength accepted: the read after a backslash has no bounds check.
std::wstring Unescape(std::string_view escaped)
{
    std::string utf8;
    for (size_t i = 0; i < escaped.size(); ++i) {
        char c = escaped[i];
        if (c == '\\') {
            switch (escaped[++i]) {
            case 'n':
                c = '\n';
                break;
            case 'r':
                c = '\r';
                break;
            case '0':
                c = '\0';
                break;
            // Covers "\\" and "\=", which stand for the character after the backslash.
            default:
                c = escaped[i];
            }
        }
        utf8 += c;
    }
    return Utf8ToWide(utf8);
}

bool IsValueRecord(std::string_view record)
{
    const size_t nameLength = EscapedLength(record, true);
    // The first test rejects both a record without a bare "=" (the length equals the size) and a
    // malformed name (npos, the largest size_t). For "a=b=c" the name is "a" and the data "b=c".
    return nameLength < record.size() && EscapedLength(record.substr(nameLength + 1), false) != std::string_view::npos;
}

std::string_view EscapedName(std::string_view record)
{
    return record.substr(0, EscapedLength(record, true));
}

}  // namespace

std::optional<KeyValues> KeyValues::Parse(std::string_view text)
{
    // With a final line end guaranteed, the find below succeeds on each pass and remove_prefix
    // never goes past the end.
    if (text.empty() || text.back() != '\n')
        return std::nullopt;
    KeyValues parsed;
    bool first = true;
    while (!text.empty()) {
        const std::string_view line = text.substr(0, text.find('\n'));
        text.remove_prefix(line.size() + 1);
        if (first) {
            if (line != kFormatLine)
                return std::nullopt;
            first = false;
        } else if (line.starts_with(kKeyRecord)) {
            const std::string_view spelling = line.substr(kKeyRecord.size());
            if (EscapedLength(spelling, false) != spelling.size())
                return std::nullopt;
            // A repeated key line overwrites the earlier spelling.
            parsed.m_keyName = Unescape(spelling);
        } else if (line.starts_with(kStringRecord)) {
            const std::string_view record = line.substr(kStringRecord.size());
            if (!IsValueRecord(record))
                return std::nullopt;
            // Duplicate names are kept; IndexOf then finds the first.
            parsed.m_records.emplace_back(record);
        } else {
            return std::nullopt;
        }
    }
    return parsed;
}

std::string KeyValues::Serialize() const
{
    std::string text(kFormatLine);
    text += '\n';
    if (!m_keyName.empty())
        text.append(kKeyRecord).append(Escape(m_keyName)) += '\n';
    for (const auto& record : m_records)
        text.append(kStringRecord).append(record) += '\n';
    return text;
}

// Escaping commutes with case folding (every escaped character is its own
// fold and nothing folds into one), so escaped names compare as the names do.
size_t KeyValues::IndexOf(std::wstring_view valueName) const
{
    const std::string wanted = Escape(valueName);
    for (size_t i = 0; i < m_records.size(); ++i) {
        if (Utf8EqualsIgnoringCase(EscapedName(m_records[i]), wanted))
            return i;
    }
    return std::string::npos;
}

std::optional<std::wstring> KeyValues::Find(std::wstring_view valueName) const
{
    const size_t index = IndexOf(valueName);
    if (index == std::string::npos)
        return std::nullopt;
    const std::string_view record = m_records[index];
    // The 1 skips the "=" that IsValueRecord or Set ensured is there.
    return Unescape(record.substr(EscapedName(record).size() + 1));
}

void KeyValues::Set(std::wstring_view valueName, std::wstring_view data)
{
    const size_t index = IndexOf(valueName);
    if (index == std::string::npos) {
        m_records.push_back(Escape(valueName) + "=" + Escape(data));
        return;
    }
    std::string& record = m_records[index];
    // The new string is complete before the assignment overwrites the record that EscapedName
    // points into. Setting "APPNAME" to "New" on "appname=Old" gives "appname=New".
    record = std::string(EscapedName(record)) + "=" + Escape(data);
}

}  // namespace platform
