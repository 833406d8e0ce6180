/*
 * Turns shortcut fields into the text of a desktop entry. Plain values pass through one escaping
 * step, while command arguments are quoted first and then take that same step; the text stays wide
 * until the finished entry is converted to UTF-8.
 */
#include "DesktopEntry.h"

#include "TextEncoding.h"

std::wstring EscapeDesktopValue(std::wstring_view value)
{
    std::wstring escaped;
    for (size_t i = 0; i < value.size(); ++i) {
        switch (const wchar_t c = value[i]) {
        case L'\\':
            escaped += L"\\\\";
            break;
        case L'\n':
            escaped += L"\\n";
            break;
        case L'\t':
            escaped += L"\\t";
            break;
        case L'\r':
            escaped += L"\\r";
            break;
        case L' ':
            escaped += i == 0 ? L"\\s" : L" ";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// The two layers add up: the argument $5 is quoted as "\$5" and stored as "\\$5", and a single
// backslash ends up as four.
std::wstring QuoteExecArgument(std::wstring_view argument)
{
    std::wstring quoted = L"\"";
    for (const wchar_t c : argument) {
        if (c == L'"' || c == L'`' || c == L'$' || c == L'\\')
            quoted += L'\\';
        if (c == L'%')
            quoted += L'%';
        quoted += c;
    }
    quoted += L'"';
    return EscapeDesktopValue(quoted);
}

std::string FormatDesktopEntry(const DesktopEntryFields& fields)
{
    std::wstring exec;
    // A quoted argument holds at least its two quotes, so exec is empty only before the first one
    // and no blank leads the line.
    for (const std::wstring& argument : fields.command)
        exec += (exec.empty() ? L"" : L" ") + QuoteExecArgument(argument);

    std::wstring text = L"[Desktop Entry]\nType=Application\n";
    text += L"Name=" + EscapeDesktopValue(fields.name) + L"\n";
    text += L"Exec=" + exec + L"\n";
    if (!fields.workingFolder.empty())
        text += L"Path=" + EscapeDesktopValue(fields.workingFolder) + L"\n";
    if (!fields.icon.empty())
        text += L"Icon=" + EscapeDesktopValue(fields.icon) + L"\n";
    if (!fields.comment.empty())
        text += L"Comment=" + EscapeDesktopValue(fields.comment) + L"\n";
    return platform::WideToUtf8(text);
}
