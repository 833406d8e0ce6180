/*
 * Checks the RTF reader: text with its escapes, bold and size for each run, and input that is
 * malformed or extreme. ReadRtf fills a document of paragraphs that hold runs, and Flatten turns
 * this into one string so that a case can state its expected text in a single line. Plain text
 * goes through PlainTextDocument and is checked in the same way.
 */
#include "RtfReader.h"

#include <gtest/gtest.h>

using namespace duikit;

namespace {

// The bar stands between paragraphs, so an empty paragraph shows as two bars in a row. Runs are
// joined without a mark, so how the text is split into runs is not visible here.
std::wstring Flatten(const TRichDocument& document)
{
    std::wstring text;
    for (size_t i = 0; i < document.size(); ++i) {
        if (i)
            text += L'|';
        for (const TRichRun& run : document[i].runs)
            text += run.text;
    }
    return text;
}

TEST(RtfReaderTest, ReadsTextParagraphsAndEscapes)
{
    const struct {
        const char* what;
        const char* rtf;
        std::wstring text;
    } cases[] = {
        {"paragraphs", "{\\rtf1 one\\par two\\par}", L"one|two"},
        {"unicode with fallback skipped", "{\\rtf1\\uc1 \\u29992?\\u25143?}", L"\u7528\u6237"},
        {"two fallback characters", "{\\rtf1\\uc2 \\u20320\\'c4\\'e3!}", L"\u4F60!"},
        {"negative unicode", "{\\rtf1 \\u-3913?}", L"\uF0B7"},
        {"surrogate pair", "{\\rtf1 \\u-10179?\\u-8704?}", L"\U0001F600"},
        {"code page 936 bytes", "{\\rtf1\\ansi\\ansicpg936 \\'c4\\'e3\\'ba\\'c3}", L"\u4F60\u597D"},
        {"code page 1252 byte", "{\\rtf1\\ansi \\'e9t\\'e9}", L"\u00E9t\u00E9"},
        {"escaped symbols", "{\\rtf1 a\\{b\\}c\\\\d}", L"a{b}c\\d"},
        {"skipped destinations", "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\*\\generator Writer;}{\\colortbl;\\red0;}Text}",
         L"Text"},
        {"unknown ignorable group", "{\\rtf1{\\*\\somethingnew with text}kept}", L"kept"},
        {"line breaks in the source mean nothing", "{\\rtf1 a\r\nb}", L"ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TRichDocument document;
        ASSERT_TRUE(ReadRtf(c.rtf, document));
        EXPECT_EQ(Flatten(document), c.text);
    }
}

TEST(RtfReaderTest, KeepsBoldAndSizePerRun)
{
    TRichDocument document;
    ASSERT_TRUE(ReadRtf("{\\rtf1\\fs36\\b Title\\b0\\par\\fs24 Body {\\b strong} weak\\par}", document));
    ASSERT_EQ(document.size(), 2u);
    ASSERT_EQ(document[0].runs.size(), 1u);
    EXPECT_TRUE(document[0].runs[0].bold);
    // \fs counts half points: 36 is 18 points, and 18 * 96 / 72 = 24 pixels. In the same way 24
    // gives the 16 checked below.
    EXPECT_EQ(document[0].runs[0].sizePx, 24) << "18 points at 96 dots per inch";
    // The runs are split where bold changes: "Body ", "strong" and " weak".
    ASSERT_EQ(document[1].runs.size(), 3u);
    EXPECT_FALSE(document[1].runs[0].bold);
    EXPECT_TRUE(document[1].runs[1].bold);
    EXPECT_EQ(document[1].runs[1].text, L"strong");
    EXPECT_FALSE(document[1].runs[2].bold) << "a group's formatting ends with the group";
    EXPECT_EQ(document[1].runs[2].sizePx, 16);
}

TEST(RtfReaderTest, SurvivesHostileInput)
{
    // 100000 nested groups would exhaust the stack of a reader that calls itself for each group
    // without a limit.
    const std::string deep = "{\\rtf1 " + std::string(100000, '{') + "x" + std::string(100000, '}') + "}";
    const struct {
        const char* trap;
        std::string rtf;
        // The expected result of ReadRtf. Damaged input that starts as RTF still counts as RTF;
        // only text without that start is refused.
        bool isRtf;
    } cases[] = {
        {"not rtf at all", "plain words", false},
        {"nested far too deep", deep, true},
        {"unbalanced closing braces", "{\\rtf1 a}}}}b", true},
        {"truncated escape", "{\\rtf1 a\\'", true},
        {"huge numbers", "{\\rtf1\\fs99999999999999\\u99999999999 x}", true},
        {"backslash at the end", "{\\rtf1 \\", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trap);
        TRichDocument document;
        // Only the return value is compared. What text is recovered from damaged input is left
        // open.
        EXPECT_EQ(ReadRtf(c.rtf, document), c.isRtf);
    }
}

TEST(RtfReaderTest, PlainTextGivesOneParagraphPerLine)
{
    // A carriage return with its line feed is one break, while two line feeds in a row leave an
    // empty paragraph between them.
    EXPECT_EQ(Flatten(PlainTextDocument(L"a\r\nb\n\nc")), L"a|b||c");
}

}  // namespace
