#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Command lines travel as one string, as the programs were designed to build
// them, and are cut into arguments by the Windows rules everywhere, so a line
// means the same to the program that builds it and the one that runs it.
namespace platform {

// The first token follows the program-name rule: up to the next quote when it
// starts with one, else up to the first space or tab, backslashes literal.
// Every later token follows the argument rules: 2n backslashes before a quote
// give n backslashes and the quote toggles quoting, 2n+1 give n and a literal
// quote, other backslashes are literal, and "" inside quotes is a literal quote.
// An empty or blank line gives no arguments.
std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);

// A quoted token that SplitCommandLine turns back into exactly `argument`,
// in any position but the first.
std::wstring QuoteArgument(std::wstring_view argument);

// The quoted first token for `program`; none when it holds a quote, which the
// program-name rule cannot carry.
std::optional<std::wstring> QuoteProgramName(std::wstring_view program);

// One word for a POSIX sh that stands for exactly `text` (bytes as given):
// single quotes, with each quote inside written as '\''. Nothing in it is
// expanded, whatever blanks, "$", "`" or quotes it holds.
std::string QuoteForShell(std::string_view text);

}  // namespace platform
