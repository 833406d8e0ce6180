/*
 * Checks how CRenderEngine measures text and how ElidePath shortens a path that is too wide.
 * Measuring goes through DrawText with DT_CALCRECT, so no window is opened. Because fonts differ
 * between machines, results are mostly compared with other measurements in the same font and not
 * with fixed pixel counts.
 */
#include "CPaintManagerUI.h"
#include "CRenderEngine.h"
#include "KitConstants.h"
#include "KitGeometry.h"
#include "detail/TextElide.h"

#include <gtest/gtest.h>

#include <QFont>

using namespace duikit;

namespace {

RECT Measure(const std::wstring& text, long width, UINT style)
{
    // The box starts at 10,20 and not at the origin, so a measurement that moved the corner would
    // be noticed.
    RECT rc{10, 20, 10 + width, 20 + 9999};
    CRenderEngine::DrawText(nullptr, nullptr, rc, text, 0, -1, style | DT_CALCRECT);
    return rc;
}

TEST(RenderEngineTest, MeasuringKeepsTheCornerAndGivesTheExtent)
{
    const RECT one = Measure(L"中文", 9999, DT_SINGLELINE);
    EXPECT_EQ(one.left, 10);
    EXPECT_EQ(one.top, 20);
    EXPECT_GT(RectWidth(one), 0);
    EXPECT_GT(RectHeight(one), 0);
    // Two pixels more than one piece needs: enough for one, but not for a blank and a second, so
    // each of the four pieces gets its own line.
    const RECT wrapped = Measure(L"中文 中文 中文 中文", RectWidth(one) + 2, DT_WORDBREAK);
    EXPECT_LE(RectWidth(wrapped), RectWidth(one) + 2) << "wrapping stays within the box";
    // Allows 4 pixels of slack in total for line spacing: with a single line of 20, the four lines
    // must reach at least 76.
    EXPECT_GE(RectHeight(wrapped), 4 * RectHeight(one) - 4) << "one piece per line";
    const RECT single = Measure(L"中文 中文 中文 中文", RectWidth(one) + 2, DT_SINGLELINE);
    EXPECT_EQ(RectHeight(single), RectHeight(one)) << "a single line never wraps";
}

TEST(RenderEngineTest, APieceWiderThanTheBoxKeepsItsWidth)
{
    const RECT word = Measure(L"unbreakable", 9999, DT_SINGLELINE);
    // There is no blank to break at, so the word overruns the width of 1 and is neither cut nor
    // spread over more lines.
    const RECT narrow = Measure(L"unbreakable", 1, DT_WORDBREAK);
    EXPECT_EQ(RectWidth(narrow), RectWidth(word));
    EXPECT_EQ(RectHeight(narrow), RectHeight(word));
}

TEST(RenderEngineTest, TheWindowsFontDecidesTheMeasure)
{
    CPaintManagerUI manager;
    TFontInfo big;
    big.iSize = 28;
    // Registers the font under id 1, the id the second measurement below asks for. The first uses
    // -1 with the same manager.
    manager.AddFont(1, big);
    RECT small{0, 0, 9999, 9999};
    RECT large{0, 0, 9999, 9999};
    CRenderEngine::DrawText(nullptr, &manager, small, L"中", 0, -1, DT_CALCRECT | DT_SINGLELINE);
    CRenderEngine::DrawText(nullptr, &manager, large, L"中", 0, 1, DT_CALCRECT | DT_SINGLELINE);
    // If the small glyph is 14 wide, the large one must be wider than 21.
    EXPECT_GT(RectWidth(large), RectWidth(small) * 3 / 2);
    EXPECT_NEAR(RectWidth(large), 28, 2) << "a CJK glyph is as wide as the font is high";
}

}  // namespace

TEST(RenderEngineTest, APathTooWideLosesTheMiddleOfItsFoldersAndKeepsItsFileName)
{
    const QFontMetrics metrics{QFont()};
    const QString path = QStringLiteral("/home/ann/Pictures/2024 Holiday/Camera Roll/IMG_0001 (1).jpg");
    const QString name = QStringLiteral("/IMG_0001 (1).jpg");
    const struct {
        const char* what;
        int width;
        QString expected;  // empty: elided, checked below
    } cases[] = {
        {"fits", metrics.horizontalAdvance(path), path},
        {"folders shortened", metrics.horizontalAdvance(name) + metrics.horizontalAdvance(QStringLiteral("/home…Roll")),
         QString()},
    };
    // The second case leaves room for the whole file name plus a few letters of the folders. Where
    // exactly the cut falls depends on the font, so only the start, the ending and the ellipsis
    // (U+2026) are checked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString shown = detail::ElidePath(metrics, path, c.width);
        EXPECT_LE(metrics.horizontalAdvance(shown), c.width);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(shown, c.expected);
            continue;
        }
        EXPECT_TRUE(shown.endsWith(name)) << shown.toStdString();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("/h"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    }
    // A name too wide by itself keeps its start and its ending.
    const QString narrow = detail::ElidePath(metrics, path, metrics.horizontalAdvance(QStringLiteral("IMG_0…).jpg")));
    // The width is now less than the file name needs, so the folders go entirely, which is why no
    // slash may remain, and the extension survives.
    EXPECT_TRUE(narrow.endsWith(QStringLiteral(".jpg"))) << narrow.toStdString();
    EXPECT_FALSE(narrow.contains(u'/')) << narrow.toStdString();
}
