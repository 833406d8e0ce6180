/*
 * Checks case folding letter by letter, then the comparison of whole UTF-8 strings that ignores
 * case. Folding maps a capital to its small letter and must leave a small letter as it is, so both
 * halves of each pair are tried.
 */
#include "CaseFold.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(CaseFold, FoldsCapitalsAndLeavesEverythingElse)
{
    const struct {
        wchar_t capital, small;
        const char* why;
    } cases[] = {
        {L'A', L'a', "ASCII"},
        {L'À', L'à', "Latin-1"},
        {L'Þ', L'þ', "last Latin-1 capital"},
        {L'Ÿ', L'ÿ', "Y with diaeresis lives outside Latin-1"},
        {L'Ā', L'ā', "Latin Extended-A, even capitals"},
        {L'Ĺ', L'ĺ', "Latin Extended-A, odd capitals"},
        {L'Ž', L'ž', "end of Latin Extended-A"},
        {L'Ṡ', L'ṡ', "Latin Extended Additional"},
        {L'Ω', L'ω', "Greek"},
        {L'Ά', L'ά', "Greek with tonos"},
        {L'ς', L'σ', "final sigma folds to sigma"},
        {L'Ё', L'ё', "Cyrillic Ё block"},
        {L'Я', L'я', "Cyrillic"},
        {L'Ա', L'ա', "Armenian"},
        {L'Ｚ', L'ｚ', "full-width"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(FoldCase(c.capital), c.small);
        EXPECT_EQ(FoldCase(c.small), c.small) << "small letters stay";
    }
    // × (U+00D7) and ÷ (U+00F7) sit among the Latin-1 letters exactly 32 apart, so adding 32 to
    // the whole range of capitals would turn one into the other.
    for (const wchar_t unchanged : {L'×', L'÷', L'ß', L'İ', L'ı', L'图', L'1', L'_', L'\\'})
        EXPECT_EQ(FoldCase(unchanged), unchanged) << static_cast<unsigned>(unchanged);
}

TEST(CaseFold, ComparesWideAndUtf8Alike)
{
    // Ä and ä take two bytes each in UTF-8, so folding single ASCII bytes wouldn't match them;
    // "key" and "keys" show that a common prefix isn't enough.
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"SOFTWARE\\Pictavo", "software\\pictavo", true},
        {"Ärger", "äRGER", true},
        {"Ключ", "КЛЮЧ", true},
        {"key", "keys", false},
        {"a", "b", false},
        {"", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(Utf8EqualsIgnoringCase(c.a, c.b), c.equal);
    }
}

}  // namespace
