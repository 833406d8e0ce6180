#include "CPaintManagerUI.h"
#include "CRenderEngine.h"
#include "KitConstants.h"
#include "KitGeometry.h"

#include <gtest/gtest.h>

using namespace duikit;

namespace {

RECT Measure(const std::wstring& text, long width, UINT style)
{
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
    const RECT wrapped = Measure(L"中文 中文 中文 中文", RectWidth(one) + 2, DT_WORDBREAK);
    EXPECT_LE(RectWidth(wrapped), RectWidth(one) + 2) << "wrapping stays within the box";
    EXPECT_GE(RectHeight(wrapped), 4 * RectHeight(one) - 4) << "one piece per line";
    const RECT single = Measure(L"中文 中文 中文 中文", RectWidth(one) + 2, DT_SINGLELINE);
    EXPECT_EQ(RectHeight(single), RectHeight(one)) << "a single line never wraps";
}

TEST(RenderEngineTest, APieceWiderThanTheBoxKeepsItsWidth)
{
    const RECT word = Measure(L"unbreakable", 9999, DT_SINGLELINE);
    const RECT narrow = Measure(L"unbreakable", 1, DT_WORDBREAK);
    EXPECT_EQ(RectWidth(narrow), RectWidth(word));
    EXPECT_EQ(RectHeight(narrow), RectHeight(word));
}

TEST(RenderEngineTest, TheWindowsFontDecidesTheMeasure)
{
    CPaintManagerUI manager;
    TFontInfo big;
    big.iSize = 28;
    manager.AddFont(1, big);
    RECT small{0, 0, 9999, 9999};
    RECT large{0, 0, 9999, 9999};
    CRenderEngine::DrawText(nullptr, &manager, small, L"中", 0, -1, DT_CALCRECT | DT_SINGLELINE);
    CRenderEngine::DrawText(nullptr, &manager, large, L"中", 0, 1, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_GT(RectWidth(large), RectWidth(small) * 3 / 2);
    EXPECT_NEAR(RectWidth(large), 28, 2) << "a CJK glyph is as wide as the font is high";
}

}  // namespace
