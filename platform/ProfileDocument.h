#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One profile (INI) file in memory, kept line by line exactly as read so that
// a rewrite changes only the line it has to. Understands what Windows does:
// "[section]" headers and "key=value" lines, names matched without regard to
// case, spaces and tabs around names and values ignored, the first matching
// section and the first matching key in it winning, a value fully enclosed in
// matching double or single quotes read without them, CR LF and LF line ends,
// a UTF-8 byte order mark at the start. Lines starting with ";" are comments.
namespace platform {

class ProfileDocument {
public:
    explicit ProfileDocument(std::string text);
    // Lines point into the document's own text.
    ProfileDocument(const ProfileDocument&) = delete;
    ProfileDocument& operator=(const ProfileDocument&) = delete;

    std::optional<std::wstring> Find(std::wstring_view section, std::wstring_view key) const;

    // False (document unchanged) for names or values that would change the
    // file's structure when written: a line break or NUL anywhere, "=" in a
    // key or a key starting with "[" or ";", "]" in a section name.
    static bool CanStore(std::wstring_view section, std::wstring_view key, std::wstring_view value);
    // Rewrites the first matching key line, else adds the key at the end of
    // the first matching section, else adds the section at the end. New lines
    // take the file's own line end (LF for a new file).
    bool Set(std::wstring_view section, std::wstring_view key, std::wstring_view value);

    std::string Text() const;

private:
    struct Line {
        std::string_view body;
        std::string_view end;  // "\r\n", "\n" or "" for a last line without one
    };

    // Index of the first matching section header, or npos. Names are UTF-8.
    size_t FindSection(std::string_view section) const;
    // Index of the line after the section's last line.
    size_t SectionEnd(size_t header) const;
    size_t FindKey(size_t header, std::string_view key) const;
    std::string_view LineEnd() const;
    void InsertLine(size_t at, std::string body);
    void ReplaceLine(size_t at, std::string body);

    std::string m_text;
    std::deque<std::string> m_newBodies;  // a deque never moves what it holds
    std::string_view m_byteOrderMark;
    std::vector<Line> m_lines;
};

}  // namespace platform
