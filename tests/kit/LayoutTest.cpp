/*
 * Opens small XML layouts through a LayoutHost and compares the rectangles, visible pages and
 * scroll positions that come out with values worked out by hand. Controls are looked up by the
 * name given in the markup. Rectangles and scroll values are read after UpdateLayout, since they
 * are results of the layout pass. The window a test opens is destroyed at its end.
 */
#include "LayoutHost.h"
#include "ProbeWindow.h"

#include "WindowApi.h"
#include "controls/CTabLayoutUI.h"

#include <gtest/gtest.h>

using namespace duikit;

namespace {

TEST(LayoutTest, StacksFixedAndStretchingChildren)
{
    LayoutHost host;
    const HWND hwnd = host.Open(
        L"<Window size=\"300,200\"><VerticalLayout inset=\"5,5,5,5\" childpadding=\"4\">"
        L"<Control name=\"fixed\" height=\"20\"/><Control name=\"stretch1\"/>"
        L"<HorizontalLayout name=\"row\" height=\"30\" childpadding=\"2\">"
        L"  <Control name=\"w50\" width=\"50\" padding=\"3,0,0,0\"/><Control name=\"rest\"/></HorizontalLayout>"
        L"<Control name=\"stretch2\"/>"
        L"<Container name=\"box\" height=\"40\"><Control name=\"floater\" float=\"true\" "
        L"pos=\"10,5,30,25\"/></Container>"
        L"<Control name=\"hidden\" height=\"50\" visible=\"false\"/>"
        L"</VerticalLayout></Window>");
    host.pm.UpdateLayout();
    // The column has 200 - 2 * 5 = 190 pixels of height. The fixed children take 20 + 30 + 40 = 90
    // and the four gaps 16, so each stretching child gets (190 - 90 - 16) / 2 = 42. The hidden
    // child takes neither height nor gap. The floater's pos counts from its box at (5, 155), which
    // gives (15, 160).
    const struct {
        const wchar_t* name;
        RECT expected;
    } cases[] = {
        {L"fixed", {5, 5, 295, 25}},  {L"stretch1", {5, 29, 295, 71}},  {L"row", {5, 75, 295, 105}},
        {L"w50", {8, 75, 58, 105}},   {L"rest", {60, 75, 295, 105}},    {L"stretch2", {5, 109, 295, 151}},
        {L"box", {5, 155, 295, 195}}, {L"floater", {15, 160, 35, 180}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + wcslen(c.name)));
        const RECT rc = host.Find(c.name)->GetPos();
        EXPECT_EQ(rc.left, c.expected.left);
        EXPECT_EQ(rc.top, c.expected.top);
        EXPECT_EQ(rc.right, c.expected.right);
        EXPECT_EQ(rc.bottom, c.expected.bottom);
    }
    DestroyWindow(hwnd);
}

TEST(LayoutTest, TabLayoutShowsOnlyTheSelectedPage)
{
    LayoutHost host;
    const HWND hwnd = host.Open(L"<TabLayout name=\"tabs\" selectedid=\"1\"><Label name=\"p0\"/><Label "
                                L"name=\"p1\"/><Label name=\"p2\"/></TabLayout>");
    auto* tabs = static_cast<CTabLayoutUI*>(host.Find(L"tabs"));
    ASSERT_NE(tabs, nullptr);
    // Joins the names of the visible pages, so a second page left showing fails the comparison
    // just as a missing one does.
    const auto shown = [&] {
        std::wstring visible;
        for (const wchar_t* page : {L"p0", L"p1", L"p2"})
            if (host.Find(page)->IsVisible())
                visible += page;
        return visible;
    };
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_EQ(shown(), L"p1");
    EXPECT_TRUE(tabs->SelectItem(2));
    EXPECT_EQ(tabs->GetCurSel(), 2);
    EXPECT_EQ(shown(), L"p2");
    EXPECT_FALSE(tabs->SelectItem(3));
    EXPECT_FALSE(tabs->SelectItem(-1));
    EXPECT_EQ(tabs->GetCurSel(), 2);
    EXPECT_EQ(host.notes.back(), (std::pair<std::wstring, std::wstring>{L"tabselect", L"tabs"}));
    DestroyWindow(hwnd);
}

TEST(LayoutTest, ScrollsAColumnTallerThanItsBox)
{
    LayoutHost host;
    std::wstring rows;
    for (int i = 0; i < 10; ++i)
        rows += L"<Control height=\"30\"/>";
    const HWND hwnd = host.Open(L"<Window size=\"200,100\"><VerticalLayout name=\"col\" vscrollbar=\"true\">" + rows +
                                L"<Control name=\"last\" height=\"30\"/></VerticalLayout></Window>");
    auto* column = static_cast<CContainerUI*>(host.Find(L"col"));
    host.pm.UpdateLayout();
    // Eleven rows of 30 make 330 pixels in a box of 100, which leaves 230 to scroll.
    EXPECT_EQ(column->GetScrollRange(), 230);
    column->SetScrollPos(1000);
    host.pm.UpdateLayout();
    EXPECT_EQ(column->GetScrollPos(), 230);
    EXPECT_EQ(host.Find(L"last")->GetPos().bottom, 100) << "scrolled to the end, the last row ends at the bottom";
    DestroyWindow(hwnd);
}

}  // namespace
