/*
 * Checks how a command line is split by the Windows rules and that quoting survives the split. The
 * split is first tested against fixed results; the quoting tests then rely on it, quoting a text,
 * splitting the line and comparing with the start. The first word follows rules of its own, so
 * program names have a separate quoting function and arguments are tried behind a leading "prog".
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::QuoteArgument;
using platform::QuoteProgramName;
using platform::SplitCommandLine;
using Args = std::vector<std::wstring>;

TEST(SplitCommandLine, FollowsTheWindowsRules)
{
    // In an argument, each pair of backslashes before a quote gives one backslash, and an odd one
    // left over makes the quote literal. Three before a quote thus give one backslash and a quote
    // character; four give two backslashes, and the quote opens a quoted part.
    const struct {
        std::wstring line;
        Args args;
    } cases[] = {
        {L"", {}},
        {L" \t ", {}},
        {L"prog", {L"prog"}},
        {L"prog a b", {L"prog", L"a", L"b"}},
        {L"prog  a\t\tb ", {L"prog", L"a", L"b"}},
        {L"prog \"a b\" c", {L"prog", L"a b", L"c"}},
        {L"prog \"\" b", {L"prog", L"", L"b"}},
        {L"prog \"\"", {L"prog", L""}},
        {L"prog \"a\tb\"", {L"prog", L"a\tb"}},
        // Backslashes count only in front of a quote.
        {LR"(prog a\\\b d"e f"g h)", {L"prog", LR"(a\\\b)", L"de fg", L"h"}},
        {LR"(prog a\\\"b c d)", {L"prog", LR"(a\"b)", L"c", L"d"}},
        {LR"(prog a\\\\"b c" d e)", {L"prog", LR"(a\\b c)", L"d", L"e"}},
        {LR"(prog a\)", {L"prog", LR"(a\)"}},
        {LR"(prog "a\\")", {L"prog", LR"(a\)"}},
        {LR"(prog "a\")", {L"prog", LR"(a")"}},
        {LR"(prog \\server\share\ x)", {L"prog", LR"(\\server\share\)", L"x"}},
        // "" inside quotes is a literal quote and quoting goes on.
        {LR"(prog a"b"" c d)", {L"prog", LR"(ab" c d)"}},
        {LR"(prog "a""b")", {L"prog", LR"(a"b)"}},
        {LR"(prog """")", {L"prog", LR"(")"}},
        {LR"(prog a""b)", {L"prog", L"ab"}},
        {L"prog \"unterminated arg", {L"prog", L"unterminated arg"}},
        // The program name ends at the next quote or blank; backslashes are literal.
        {LR"("C:\Program Files\a.exe" x)", {LR"(C:\Program Files\a.exe)", L"x"}},
        {LR"("/opt/Pictavo/Pictavo.exe")", {L"/opt/Pictavo/Pictavo.exe"}},
        {LR"("dir\" x)", {LR"(dir\)", L"x"}},
        {LR"(a\"b c)", {LR"(a\"b)", L"c"}},
        {L"\"a b\"c d", {L"a b", L"c", L"d"}},
        {L"\"no end", {L"no end"}},
        {L" lead", {L"", L"lead"}},
        {L"\"/tmp/x y/Setup.exe\" \"/opt/Pictavo\"", {L"/tmp/x y/Setup.exe", L"/opt/Pictavo"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SplitCommandLine(c.line), c.args);
    }
}

// Shared by both QuoteArgument tests. The hard ones end in a backslash or hold one before a quote:
// inside quotes the last backslash must be doubled, or it would escape the closing quote.
const std::wstring kNastyArguments[] = {
    L"",
    L"plain",
    L"a b",
    L" lead and trail ",
    L"tab\there",
    L"line\nbreak",
    LR"(a"b)",
    LR"(")",
    LR"("")",
    LR"(a\)",
    LR"(a\\)",
    LR"(\")",
    LR"(a\"b)",
    LR"(a\\"b)",
    LR"(\\server\share\)",
    L"/home/user/照片 1.png",
    L"$HOME `x` 'y' %PATH%",
};

TEST(QuoteArgument, SplitsBackToTheSameArgument)
{
    for (const std::wstring& arg : kNastyArguments) {
        SCOPED_TRACE(arg);
        EXPECT_EQ(SplitCommandLine(L"prog " + QuoteArgument(arg)), (Args{L"prog", arg}));
    }
}

TEST(QuoteArgument, AllArgumentsInOneLineKeepTheirBoundaries)
{
    Args expected{L"prog"};
    std::wstring line = L"prog";
    // Catches an argument that runs into its neighbour, which the test of single arguments can't
    // show.
    for (const std::wstring& arg : kNastyArguments) {
        line += L" " + QuoteArgument(arg);
        expected.push_back(arg);
    }
    EXPECT_EQ(SplitCommandLine(line), expected);
}

TEST(QuoteProgramName, KeepsBackslashesLiteral)
{
    const std::wstring programs[] = {L"/opt/Pictavo/Pictavo.exe", L"/tmp/a b/Setup.exe", LR"(/tmp/odd\)", LR"(/a\\b)"};
    for (const std::wstring& program : programs) {
        SCOPED_TRACE(program);
        // A name ending in a backslash must come back with just that one, so it may not be doubled
        // as in an argument. The x behind it shows that the closing quote still ended the name.
        const std::optional<std::wstring> token = QuoteProgramName(program);
        ASSERT_TRUE(token);
        EXPECT_EQ(SplitCommandLine(*token + L" " + QuoteArgument(L"x")), (Args{program, L"x"}));
    }
}

TEST(QuoteProgramName, RefusesANameWithAQuote)
{
    // A quote ends a quoted name and a backslash can't escape it there, so the function returns no
    // token for such a name.
    EXPECT_FALSE(QuoteProgramName(LR"(/tmp/x"y)"));
}

}  // namespace
