#pragma once

#include <string>
#include <string_view>
#include <vector>

// Text of freedesktop Desktop Entry files (the Desktop Entry Specification,
// version 1.5). A path is data, never syntax: every value is escaped so that a
// reader gets back exactly the text that was written.

// A string value: "\" "\n" "\t" "\r" escaped, and a leading blank as "\s"
// (readers strip blanks after "=").
std::wstring EscapeDesktopValue(std::wstring_view value);

// One argument of an Exec line, quoted: inside double quotes "\"", "`", "$"
// and "\" get a backslash, "%" becomes "%%" (no field code), and the result
// is then escaped as a string value, as readers undo that layer first.
std::wstring QuoteExecArgument(std::wstring_view argument);

struct DesktopEntryFields {
    std::wstring name;
    std::vector<std::wstring> command;  // program first; none may be empty
    std::wstring workingFolder;         // "Path", left out when empty
    std::wstring icon;                  // "Icon", left out when empty
    std::wstring comment;               // "Comment", left out when empty
};

// The whole file as UTF-8, group "Desktop Entry", Type=Application.
std::string FormatDesktopEntry(const DesktopEntryFields& fields);
