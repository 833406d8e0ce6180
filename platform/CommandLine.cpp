/*
 * Cuts a command line into arguments and quotes text for the way back. SplitCommandLine reads the
 * program name by its own simpler rule, then scans the rest with two flags, one for open quotes
 * and one for an argument in progress. QuoteArgument and QuoteProgramName produce tokens for those
 * two rules, while QuoteForShell serves POSIX sh and is unrelated to them.
 */
#include "CommandLine.h"

namespace platform {

namespace {

bool IsBlank(wchar_t ch)
{
    return ch == L' ' || ch == L'\t';
}

// Returns the position just past the program name.
size_t TakeProgramName(std::wstring_view line, std::wstring& program)
{
    if (!line.empty() && line.front() == L'"') {
        const size_t close = line.find(L'"', 1);
        // An unclosed quote takes the whole rest of the line as the program name.
        const size_t end = close == std::wstring_view::npos ? line.size() : close;
        program.assign(line.substr(1, end - 1));
        return close == std::wstring_view::npos ? line.size() : close + 1;
    }
    size_t end = 0;
    while (end < line.size() && !IsBlank(line[end]))
        ++end;
    // A line that begins with a blank gets an empty program name, and its first word becomes
    // argument 1.
    program.assign(line.substr(0, end));
    return end;
}

}  // namespace

std::vector<std::wstring> SplitCommandLine(std::wstring_view line)
{
    std::vector<std::wstring> args;
    if (line.find_first_not_of(L" \t") == std::wstring_view::npos)
        return args;

    args.emplace_back();
    size_t i = TakeProgramName(line, args.back());

    bool inQuotes = false;
    bool inArgument = false;
    while (i < line.size()) {
        const wchar_t ch = line[i];
        if (IsBlank(ch) && !inQuotes) {
            inArgument = false;
            ++i;
            continue;
        }
        // The argument is started before its first character is examined, so a bare "" still
        // yields an empty argument.
        if (!inArgument) {
            args.emplace_back();
            inArgument = true;
        }
        std::wstring& arg = args.back();
        if (ch == L'\\') {
            size_t count = 0;
            while (i < line.size() && line[i] == L'\\')
                ++count, ++i;
            // Three backslashes and a quote give one backslash and a literal quote. After an even
            // count the quote is left in place, and the next pass toggles quoting on it.
            if (i < line.size() && line[i] == L'"') {
                arg.append(count / 2, L'\\');
                if (count % 2 == 1) {
                    arg += L'"';
                    ++i;
                }
            } else {
                arg.append(count, L'\\');
            }
        } else if (ch == L'"') {
            // "a""b" gives a"b, and quoting stays on after the pair.
            if (inQuotes && i + 1 < line.size() && line[i + 1] == L'"') {
                arg += L'"';
                i += 2;
            } else {
                inQuotes = !inQuotes;
                ++i;
            }
        } else {
            arg += ch;
            ++i;
        }
    }
    return args;
}

std::wstring QuoteArgument(std::wstring_view argument)
{
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t ch : argument) {
        if (ch == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only in front of a quote: double them there.
        const size_t copies = ch == L'"' ? backslashes * 2 + 1 : backslashes;
        // One pending backslash before a quote is written as three: two stand for the backslash,
        // the third escapes the quote.
        quoted.append(copies, L'\\');
        quoted += ch;
        backslashes = 0;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

std::optional<std::wstring> QuoteProgramName(std::wstring_view program)
{
    if (program.find(L'"') != std::wstring_view::npos)
        return std::nullopt;
    return L"\"" + std::wstring(program) + L"\"";
}

std::string QuoteForShell(std::string_view text)
{
    std::string quoted = "'";
    for (const char c : text) {
        // Single-quoted sh text has no escapes, so the string is closed, an escaped quote added
        // and the string reopened: it's becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

}  // namespace platform
