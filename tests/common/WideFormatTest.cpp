/*
 * Compares finished wide strings in small tables, one expected text and one formatting call per
 * row. The rows cover ordinary printf conversions, %s with wide and narrow arguments, and formats
 * that do not fit their arguments.
 */
#include "WideFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Row {
    std::wstring expected, actual;
};

void ExpectRows(std::initializer_list<Row> rows)
{
    int index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(index++);
        EXPECT_EQ(row.actual, row.expected);
    }
}

TEST(WideFormat, FormatsPrintfConversions)
{
    // Under %u, -1 reads as the unsigned value 4294967295. 1 << 40 is 1099511627776, which needs
    // more than 32 bits, so %lld must keep the full width.
    ExpectRows({
        {L"w 5 03 1.235 7 42 ff %", WideFormat(L"%s %d %02d %.3f %ld %u %x %%", L"w", 5, 3, 1.23456, 7L, 42u, 255)},
        {L"800x600", WideFormat(L"%dx%d", 800, 600)},
        {L"100%", WideFormat(L"100%%")},
        {L"4294967295", WideFormat(L"%u", -1)},
        {L"1099511627776", WideFormat(L"%lld", 1LL << 40)},
    });
}

TEST(WideFormat, PercentSTakesWideAndNarrowStrings)
{
    const char* nullNarrow = nullptr;
    const wchar_t* nullWide = nullptr;
    const std::string narrowPath = "/tmp/\xE5\x9B\xBE.png";
    ExpectRows({
        {L"[宽]", WideFormat(L"[%s]", L"宽")},
        {L"[\U0001F600]", WideFormat(L"[%s]", std::wstring(L"\U0001F600"))},
        {L"[图片]", WideFormat(L"[%s]", std::string("\xE5\x9B\xBE\xE7\x89\x87"))},
        {L"[abc]", WideFormat(L"[%s]", static_cast<const char*>("abc"))},
        {L"[literal]", WideFormat(L"[%s]", "literal")},
        {L"[\uFFFD]", WideFormat(L"[%s]", std::string("\xFF"))},
        {L"[(null)] [(null)]", WideFormat(L"[%s] [%s]", nullNarrow, nullWide)},
        {L"CMainDlg::OnStart 转换失败 path=[/tmp/图.png] err=-5",
         WideFormat(L"%s 转换失败 path=[%s] err=%d", L"CMainDlg::OnStart", narrowPath, -5)},
    });
}

TEST(WideFormat, MismatchedFormatYieldsTheFormatItself)
{
    // Text under %d, a missing second argument and a lone % at the end each give back the format
    // unchanged; a null format gives an empty string.
    ExpectRows({
        {L"%d files", WideFormat(L"%d files", std::string("many"))},
        {L"%s and %s", WideFormat(L"%s and %s", L"one")},
        {L"trailing %", WideFormat(L"trailing %")},
        {L"", WideFormat(nullptr, 1)},
    });
}

}  // namespace
