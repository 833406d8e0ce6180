#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The content of one key's ".values" file: the key's own spelling and its
// string values, in the order they were first written. The file is UTF-8 text,
// one record per line, every line ending in "\n":
//
//     pictavo-key-store 1
//     key SOFTWARE
//     sz appname=Pictavo
//
// The first line identifies the format. "key" gives the name as first created
// (names are matched without regard to case, but listed as spelled). Each "sz"
// line is one REG_SZ value, name and data separated by the first bare "=". In
// names and data "\\" stands for a backslash, "\n" for LF, "\r" for CR, "\0"
// for NUL and "\=" for "=", so any text survives and a line is always whole.
// Anything else (an unknown record, a bad escape, a missing last line end)
// makes the file unreadable rather than half-read.
namespace platform {

class KeyValues {
public:
    static std::optional<KeyValues> Parse(std::string_view text);
    std::string Serialize() const;

    const std::wstring& KeyName() const { return m_keyName; }
    void SetKeyName(std::wstring name) { m_keyName = std::move(name); }

    std::optional<std::wstring> Find(std::wstring_view valueName) const;
    // Replaces the data of an existing value (keeping its spelling) or adds one.
    void Set(std::wstring_view valueName, std::wstring_view data);

private:
    // Index of the record whose name matches, or npos.
    size_t IndexOf(std::wstring_view valueName) const;

    std::wstring m_keyName;
    // The "sz" records still escaped, as stored: values are only decoded when
    // asked for, and records that do not change are written back verbatim.
    std::vector<std::string> m_records;
};

}  // namespace platform
