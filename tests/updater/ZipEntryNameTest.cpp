/*
 * Table-driven checks of how raw entry names become relative paths with forward slashes, and of
 * which bytes make a raw name unacceptable.
 */
#include "ZipEntryName.h"

#include <gtest/gtest.h>

TEST(ZipEntryName, CleaningKeepsEveryNameInsideTheBaseFolder)
{
    // Everything up to the last "../" is dropped rather than resolved, so "a/b/../c.txt" gives
    // "c.txt", not "a/c.txt". A final ".." without a slash stays.
    const struct {
        const wchar_t* raw;
        const wchar_t* cleaned;
    } cases[] = {
        {L"plain/name.txt", L"plain/name.txt"},
        {L"..\\..\\Windows\\x.dll", L"Windows/x.dll"},
        {L"../x.txt", L"x.txt"},
        {L"C:\\x.txt", L"x.txt"},
        {L"/x.txt", L"x.txt"},
        {L"C:/../\\x.txt", L"x.txt"},
        {L"a/b/../c.txt", L"c.txt"},
        {L"//server/share/f", L"server/share/f"},
        {L"...txt", L"...txt"},
        {L"a..b/c", L"a..b/c"},
        {L"a/..", L"a/.."},
        {L"../", L""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(row.raw).size() << " chars, case " << (&row - cases));
        EXPECT_EQ(CleanEntryName(row.raw), row.cleaned);
    }
}

TEST(ZipEntryName, RawNamesWithNulOrControlCharactersAreRefused)
{
    EXPECT_TRUE(IsAcceptableRawEntryName("dir/name with blanks.txt"));
    EXPECT_TRUE(IsAcceptableRawEntryName("\xe6\x9b\xb4\xe6\x96\xb0.txt"));
    for (char bad : {'\0', '\x01', '\t', '\n', '\r', '\x1f', '\x7f'}) {
        SCOPED_TRACE(static_cast<int>(bad));
        // Appending the char to a std::string keeps '\0' inside the name; a plain literal would
        // end there.
        EXPECT_FALSE(IsAcceptableRawEntryName(std::string("a") + bad + "b"));
    }
}
