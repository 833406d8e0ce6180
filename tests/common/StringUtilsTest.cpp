/*
 * Runs the string helpers over small tables of inputs and expected results, with a scoped trace
 * naming the row that failed. The conversions are checked in both directions with non-ASCII UTF-8
 * written out as bytes, which shows that the helpers named Ansi carry UTF-8 here. Splitting and
 * replacing are checked where a loop could stall or search its own output, such as with an empty
 * delimiter or a replacement that contains the search text.
 */
#include "StringUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(StringUtils, ConvertsEveryCharacterBothWays)
{
    const struct {
        std::wstring wide;
        std::string utf8;
    } cases[] = {
        {L"", ""},
        {L"800x600.png", "800x600.png"},
        {L"转换失败 图片", "\xE8\xBD\xAC\xE6\x8D\xA2\xE5\xA4\xB1\xE8\xB4\xA5 \xE5\x9B\xBE\xE7\x89\x87"},
        {L"\U0001F600 ok", "\xF0\x9F\x98\x80 ok"},
        {L"caf\u00E9", "caf\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(WideToAnsi(c.wide), c.utf8);
        EXPECT_EQ(AnsiToWide(c.utf8), c.wide);
        EXPECT_EQ(Utf8ToAnsi(c.utf8), c.utf8);
        EXPECT_EQ(AnsiToUtf8(c.utf8), c.utf8);
    }
}

TEST(StringUtils, ReplacesInvalidBytesAndKeepsTheRest)
{
    // U+FFFD in UTF-8. Each rejected byte gets one of its own: the cut sequence E4 B8 yields two,
    // the encoded surrogate ED A0 80 yields three.
    const std::string replacement = "\xEF\xBF\xBD";
    // The first literal is split because a hex escape takes in all hex digits that follow, so the
    // b would otherwise become part of it.
    const struct {
        std::string input, expected;
    } cases[] = {
        {"a\xFF"
         "b",
         "a" + replacement + "b"},
        {"cut \xE4\xB8", "cut " + replacement + replacement},
        {"overlong \xC0\xAF!", "overlong " + replacement + replacement + "!"},
        {"surrogate \xED\xA0\x80.", "surrogate " + replacement + replacement + replacement + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Utf8ToAnsi(c.input), c.expected);
        EXPECT_EQ(AnsiToUtf8(c.input), c.expected);
        EXPECT_EQ(WideToAnsi(AnsiToWide(c.input)), c.expected);
    }
}

TEST(StringUtils, SplitStringAddsOnlyNonEmptyPieces)
{
    const struct {
        std::string text, delimiter;
        std::vector<std::string> pieces;
    } cases[] = {
        {"800x600", "x", {"800", "600"}},
        {"x800xx", "x", {"800"}},
        {"800x", "x", {"800"}},
        {"xxx", "x", {}},
        {"800", "x", {"800"}},
        {"", "x", {}},
        {"800x600", "", {}},
        // The whole delimiter is skipped, not just its first character.
        {"a::b::::c", "::", {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("[" + c.text + "] by [" + c.delimiter + "]");
        // Pieces are appended: what the list held before stays.
        std::vector<std::string> pieces = {"kept"};
        // The return value counts only the pieces added, not the one already in the list.
        EXPECT_EQ(SplitString(c.text, c.delimiter, pieces), static_cast<int>(c.pieces.size()));
        std::vector<std::string> expected = {"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(pieces, expected);
    }
}

TEST(StringUtils, ReplaceAllContinuesAfterTheReplacement)
{
    const struct {
        std::string text, search, replacement, expected;
    } cases[] = {
        {"C:\\a\\b", "\\", "/", "C:/a/b"},
        // A replacement containing the search text must not be searched again.
        {"aaa", "a", "aa", "aaaaaa"},
        {"x-x", "x", "[x]", "[x]-[x]"},
        {"abab", "ab", "", ""},
        {"abc", "", "z", "abc"},
        {"abc", "d", "z", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.search + " -> " + c.replacement);
        std::string text = c.text;
        ReplaceAll(text, c.search, c.replacement);
        EXPECT_EQ(text, c.expected);
    }

    // Wide strings follow the same rule: the 图 inside the inserted 图片 is not matched again.
    std::wstring wide = L"图-图";
    ReplaceAll(wide, L"图", L"图片");
    EXPECT_EQ(wide, L"图片-图片");
}

}  // namespace
