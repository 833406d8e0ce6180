// The pop-up menu on real kit windows: built from a layout of a test skin,
// tracked in its own loop while a script plays input on the owner's timer.
#include "ProbeWindow.h"

#include "CPaintManagerUI.h"
#include "InputSimulation.h"
#include "KitGeometry.h"
#include "controls/CLabelUI.h"
#include "menu/CDuiMenu.h"
#include "menu/CMenuElementUI.h"
#include "menu/CMenuEx.h"
#include "menu/CMenuUI.h"
#include "menu/CMenuWnd.h"
#include "menu/MenuPlacement.h"
#include "menu/MenuUIEx.h"
#include "shell/DesktopQueries.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace duikit;

namespace {

constexpr int kDeadlineMs = 10000;
// Tells the script's ticks apart from other timers; the owner's handler passes on a WM_TIMER with
// a different id.
constexpr UINT_PTR kScriptTimer = 7;
// Play sets a 10 ms timer, so 300 idle ticks are about three seconds after the last step.
constexpr int kIdleTicksBeforeGivingUp = 300;
constexpr wchar_t kTwoLevel[] = L"twoLevelMenu.xml";

using Step = std::function<void()>;

// Runs the layout before the lookup, so a rectangle that CenterOf reads from the result comes from
// a finished layout pass. The menu's window must still exist, because the paint manager is reached
// through it.
CControlUI* ControlOf(CMenuUI* menu, const wchar_t* name)
{
    CPaintManagerUI& manager = menu->GetMenuWnd()->GetPaintManager();
    manager.UpdateLayout();
    return manager.FindControl(name);
}

// Returns null when the name is not in the menu. The cast relies on the "MenuItem" interface being
// a CMenuElementUI.
CMenuElementUI* ItemOf(CMenuUI* menu, const wchar_t* name)
{
    CControlUI* control = ControlOf(menu, name);
    return control ? static_cast<CMenuElementUI*>(control->GetInterface(L"MenuItem")) : nullptr;
}

// The point is in client coordinates of the window that holds the control, so it has to be sent to
// that same window.
POINT CenterOf(CControlUI* control)
{
    const RECT& rc = control->GetPos();
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// The owner of every menu here is in front, as the tray makes its window
// before it pops a menu up. Steps run one per tick of the owner's timer,
// which the menu's loop dispatches like any other message.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CPaintManagerUI::ClearResourceZip();
        CPaintManagerUI::SetResourcePath(PICTAVO_MENU_SKIN_DIR);
        // The handler is in place before the window is created. Presses are only counted: the
        // handler still returns nullopt for them, which leaves the message to the normal handling.
        // Only the script's own timer is answered here.
        owner.onMessage = [this](UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            if (msg == WM_LBUTTONDOWN)
                ++ownerPresses;
            if (msg != WM_TIMER || wParam != kScriptTimer)
                return std::nullopt;
            Tick();
            return 0;
        };
        ownerHwnd = owner.Create(nullptr, L"menu owner", WS_POPUP | WS_VISIBLE, 0, 0, 0, 300, 200);
        ASSERT_NE(ownerHwnd, nullptr);
        BringOwnerToFront();
        // Counted after the owner exists, so the owner is part of the baseline and a test only has
        // to add the windows it creates itself.
        windowsBefore = GetProcessWindows().size();
    }
    void TearDown() override { DestroyWindow(ownerHwnd); }

    void BringOwnerToFront()
    {
        SetForegroundWindow(ownerHwnd);
        PUMP_UNTIL(GetForegroundWindow() == ownerHwnd, kDeadlineMs, "the owner in front");
    }

    // Pops the menu up at pt, plays the steps while it tracks, and returns
    // what Popup returned.
    CDuiString Play(CDuiMenu& menu, POINT pt, std::vector<Step> script)
    {
        // The script state is reset before the timer starts, because Popup does not return until
        // the menu ends and the ticks arrive while it runs. Clearing tracked afterwards keeps Tick
        // from cancelling a menu that is no longer up.
        tracked = &menu;
        steps = std::move(script);
        next = 0;
        idleTicks = 0;
        gaveUp = false;
        SetTimer(ownerHwnd, kScriptTimer, 10);
        const CDuiString result = menu.Popup(ownerHwnd, pt.x, pt.y);
        KillTimer(ownerHwnd, kScriptTimer);
        tracked = nullptr;
        return result;
    }
    // Only builds the step; the key is sent when Tick runs it. It goes to the owner's window even
    // while a sub-menu is open, so the menu has to pick it up from there.
    Step Key(WPARAM key)
    {
        return [this, key] { SimulateKey(ownerHwnd, key); };
    }
    static void LoadMenu(CDuiMenu& menu, const wchar_t* layout)
    {
        // The "null" set here is what Popup returns when a menu ends without a choice, and the
        // tests compare against it. The function returns void because ASSERT_TRUE needs that, and
        // a failed load leaves only this function.
        menu.SetResultFlag(false);
        menu.SetResultCommand(L"null");
        ASSERT_TRUE(menu.Load(layout));
    }

    ProbeWindow owner;
    HWND ownerHwnd = nullptr;
    size_t windowsBefore = 0;
    int ownerPresses = 0;
    bool gaveUp = false;

private:
    void Tick()
    {
        // The index moves on before the step is called, so a tick dispatched from within a step
        // would run the following step and not repeat this one.
        if (next < steps.size())
            return steps[next++]();
        // A menu that outlives its script would hang the test: end it, and say so.
        if (++idleTicks > kIdleTicksBeforeGivingUp && tracked && !gaveUp) {
            // Remembered so that Cancel is called once per Play, and so that the test can tell a
            // forced end from a menu that closed by itself.
            gaveUp = true;
            tracked->Cancel();
        }
    }

    CDuiMenu* tracked = nullptr;
    std::vector<Step> steps;
    size_t next = 0;
    int idleTicks = 0;
};

TEST_F(MenuTest, LoadGivesEveryMenuAWindowAndLinksSubMenusByName)
{
    CMenuEx menu(kTwoLevel);
    LoadMenu(menu, kTwoLevel);
    // The two extra windows belong to the menus "main" and "more": they exist as soon as the
    // layout is loaded, before anything is popped up.
    EXPECT_EQ(GetProcessWindows().size(), windowsBefore + 2);
    CMenuUI* main = menu.FindMenu(L"main");
    CMenuUI* more = menu.FindMenu(L"more");
    ASSERT_TRUE(main && more);
    EXPECT_EQ(menu.GetMajorMenu(), main);
    EXPECT_NE(main->GetInterface(L"MenuEx"), nullptr);
    EXPECT_EQ(ItemOf(main, L"item_more")->GetSubMenu(), more);
    EXPECT_EQ(more->GetParentMenu(), main);
    EXPECT_FALSE(ItemOf(main, L"item_ghost")->HasSubMenu()) << "an extendmenu naming no menu opens nothing";
    EXPECT_EQ(ItemOf(main, L"item_open")->GetCommand(), L"cmd_open");
    EXPECT_EQ(menu.GetInterval(), 2);
    EXPECT_TRUE(menu.IsKeyEvent());
    EXPECT_TRUE(menu.IsMenuWindow(more->GetMenuHwnd()));
    EXPECT_FALSE(menu.IsMenuWindow(ownerHwnd));
    menu.Destroy();
    EXPECT_EQ(GetProcessWindows().size(), windowsBefore) << "Destroy takes the windows along";

    CDuiMenu plain(kTwoLevel);
    LoadMenu(plain, kTwoLevel);
    EXPECT_TRUE(plain.GetMenus().empty()) << "only CMenuEx knows the MenuEx tag";
    // Popup is called directly, with no script or timer to end it, so it must return at once when
    // there is no major menu.
    EXPECT_EQ(plain.Popup(ownerHwnd, 10, 10), L"null") << "no major menu: nothing to show";

    CMenuEx missing(L"noSuchMenu.xml");
    EXPECT_FALSE(missing.Load(L"noSuchMenu.xml"));
}

TEST_F(MenuTest, KeysGivenToTheOwnerNavigateTheCurrentMenu)
{
    struct Row {
        const char* what;
        std::vector<WPARAM> keys;
        const wchar_t* result;
    };
    // The enabled items are, in order, open, more and ghost, with the disabled one skipped on the
    // way to ghost. Three Downs therefore reach ghost and a fourth wraps to open. In the sub-menu,
    // Right lands on a and one more Down on b. After Left the selection is back on more, so Up
    // gives open.
    const Row rows[] = {
        {"Down selects the first item below the title row", {VK_DOWN, VK_RETURN}, L"cmd_open"},
        {"Up with nothing selected wraps to the last enabled item", {VK_UP, VK_RETURN}, L"cmd_ghost"},
        {"Down skips the disabled item", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, L"cmd_ghost"},
        {"Down on the last item selects the first", {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, L"cmd_open"},
        {"Up on the first item selects the last", {VK_DOWN, VK_UP, VK_RETURN}, L"cmd_ghost"},
        {"Right opens the sub-menu at its first item", {VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}, L"cmd_b"},
        {"Enter on an item with a sub-menu opens it", {VK_DOWN, VK_DOWN, VK_RETURN, VK_RETURN}, L"cmd_a"},
        {"Left goes back to the parent menu", {VK_DOWN, VK_DOWN, VK_RIGHT, VK_LEFT, VK_UP, VK_RETURN}, L"cmd_open"},
        {"Left in the main menu does nothing", {VK_DOWN, VK_LEFT, VK_RETURN}, L"cmd_open"},
        {"Escape leaves with the default result", {VK_DOWN, VK_ESCAPE}, L"null"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row loads a menu of its own, because the windows of the previous one are gone once
        // its tracking has ended.
        CMenuEx menu(kTwoLevel);
        LoadMenu(menu, kTwoLevel);
        std::vector<Step> steps;
        for (const WPARAM key : row.keys)
            steps.push_back(Key(key));
        EXPECT_EQ(Play(menu, POINT{40, 40}, steps), row.result);
        EXPECT_FALSE(gaveUp) << "the menu did not close by itself";
        // The flag must be set exactly when a command was chosen. The string_view makes this a
        // comparison of text and not of two pointers.
        EXPECT_EQ(menu.GetResultFlag(), std::wstring_view(row.result) != L"null");
        EXPECT_EQ(GetProcessWindows().size(), windowsBefore) << "a menu window outlived the tracking";
    }
}

TEST_F(MenuTest, AMenuWhoseItemsAreAllDisabledSelectsNothing)
{
    CDuiMenu menu(L"disabledMenu.xml");
    LoadMenu(menu, L"disabledMenu.xml");
    const CMenuElementUI* current = nullptr;
    // Since current starts out null, the check for null would also pass if the step had never run.
    // This flag proves that it did.
    bool looked = false;
    const CDuiString result = Play(menu, POINT{40, 40},
                                   {Key(VK_DOWN), Key(VK_UP), Key(VK_DOWN),
                                    [&] {
                                        current = menu.GetMajorMenu()->GetCurrentItem();
                                        looked = true;
                                    },
                                    Key(VK_RETURN), Key(VK_ESCAPE)});
    ASSERT_TRUE(looked);
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(result, L"null");
    EXPECT_FALSE(gaveUp);
    EXPECT_EQ(GetProcessWindows().size(), windowsBefore);
}

TEST_F(MenuTest, HoverPaintsTheItemAndOpensItsSubMenuAndAClickChooses)
{
    CMenuEx menu(kTwoLevel);
    LoadMenu(menu, kTwoLevel);
    CMenuUI* main = menu.FindMenu(L"main");
    CMenuUI* more = menu.FindMenu(L"more");
    // Both handles are fetched before Play, because the menu windows are destroyed by the time it
    // returns. For the same reason the steps store what they see and the checks come afterwards.
    const HWND mainHwnd = main->GetMenuHwnd();
    const HWND moreHwnd = more->GetMenuHwnd();
    struct Look {
        DWORD bk = 0, text = 0;
        bool icon = false, iconHover = false;
    };
    // Collects the colours and icon states of one item. The label and the icons are searched for
    // below the item itself, since both items have a child named "menu_label" and a search of the
    // whole window could not tell them apart.
    auto look = [&](const wchar_t* item, const wchar_t* icon, const wchar_t* iconHover) {
        Look seen;
        seen.bk = ControlOf(main, item)->GetBkColor();
        auto* label = static_cast<CLabelUI*>(ControlOf(main, item)
                                                 ->GetManager()
                                                 ->FindSubControlByName(ControlOf(main, item), L"menu_label")
                                                 ->GetInterface(L"Label"));
        seen.text = label->GetTextColor();
        seen.icon =
            main->GetMenuWnd()->GetPaintManager().FindSubControlByName(ControlOf(main, item), icon)->IsVisible();
        seen.iconHover =
            main->GetMenuWnd()->GetPaintManager().FindSubControlByName(ControlOf(main, item), iconHover)->IsVisible();
        return seen;
    };
    Look openHovered, openLeft, moreHovered;
    // Both flags start with the value that fails the test, so a script that never runs cannot
    // pass.
    bool subShownOnHover = false, subShownBefore = true;
    const CDuiString result = Play(menu, POINT{40, 40},
                                   {[&] {
                                        subShownBefore = IsWindowVisible(moreHwnd);
                                        SimulateMouse(mainHwnd, WM_MOUSEMOVE, CenterOf(ControlOf(main, L"item_open")));
                                        openHovered = look(L"item_open", L"ico", L"ico_hover");
                                    },
                                    [&] {
                                        // Moving to the second item has two effects to check in
                                        // one step: the first item goes back to its normal look,
                                        // and the sub-menu of the second is already visible when
                                        // the mouse message has been handled.
                                        SimulateMouse(mainHwnd, WM_MOUSEMOVE, CenterOf(ControlOf(main, L"item_more")));
                                        openLeft = look(L"item_open", L"ico", L"ico_hover");
                                        moreHovered = look(L"item_more", L"extend", L"extend_hover");
                                        subShownOnHover = IsWindowVisible(moreHwnd);
                                    },
                                    [&] { SimulateClick(moreHwnd, CenterOf(ControlOf(more, L"item_b"))); }});
    EXPECT_EQ(result, L"cmd_b");
    EXPECT_FALSE(subShownBefore);
    EXPECT_TRUE(subShownOnHover);
    EXPECT_EQ(openHovered.bk, MenuUIEx::kHoverBkColor);
    EXPECT_EQ(openHovered.text, MenuUIEx::kHoverTextColor);
    EXPECT_FALSE(openHovered.icon);
    EXPECT_TRUE(openHovered.iconHover);
    EXPECT_EQ(openLeft.bk, MenuUIEx::kNormalBkColor);
    EXPECT_EQ(openLeft.text, MenuUIEx::kNormalTextColor);
    EXPECT_TRUE(openLeft.icon);
    EXPECT_FALSE(openLeft.iconHover);
    EXPECT_EQ(moreHovered.bk, MenuUIEx::kHoverBkColor);
    EXPECT_TRUE(moreHovered.iconHover) << "extend_hover replaces extend";
    EXPECT_EQ(GetProcessWindows().size(), windowsBefore);
}

TEST_F(MenuTest, AClickElsewhereCancelsTheMenuAndStillReachesItsTarget)
{
    CMenuEx menu(kTwoLevel);
    LoadMenu(menu, kTwoLevel);
    const CDuiString result = Play(menu, POINT{40, 40}, {Key(VK_DOWN), [&] {
                                                             // The menu is 120 pixels wide and opens at x = 40,
                                                             // so it ends at 160. The point (250, 150) lies
                                                             // beside it but inside the 300 x 200 owner.
                                                             SimulateClick(ownerHwnd, POINT{250, 150});
                                                         }});
    EXPECT_EQ(result, L"null");
    EXPECT_FALSE(gaveUp);
    EXPECT_EQ(ownerPresses, 1) << "the click went to the window under it";
    EXPECT_EQ(GetProcessWindows().size(), windowsBefore);
}

TEST_F(MenuTest, TheOwnerLosingTheForegroundCancelsTheMenu)
{
    ProbeWindow other;
    const HWND otherHwnd = other.Create(nullptr, L"other", WS_POPUP | WS_VISIBLE, 0, 400, 300, 100, 100);
    // The second window is created visible and may come to the front, so the owner is put there
    // again before the menu starts.
    BringOwnerToFront();
    CMenuEx menu(kTwoLevel);
    LoadMenu(menu, kTwoLevel);
    const CDuiString result = Play(menu, POINT{40, 40}, {Key(VK_DOWN), [&] { SetForegroundWindow(otherHwnd); }});
    EXPECT_EQ(result, L"null");
    EXPECT_FALSE(gaveUp);
    // The extra window is "other", which was created after SetUp took the count and is still open.
    EXPECT_EQ(GetProcessWindows().size(), windowsBefore + 1);
    DestroyWindow(otherHwnd);
}

TEST_F(MenuTest, NearTheBottomRightCornerTheMenuOpensAboveLeftAndItsSubMenuToTheLeft)
{
    CMenuEx menu(kTwoLevel);
    LoadMenu(menu, kTwoLevel);
    const HWND mainHwnd = menu.FindMenu(L"main")->GetMenuHwnd();
    const HWND moreHwnd = menu.FindMenu(L"more")->GetMenuHwnd();
    const RECT work = GetWorkArea(mainHwnd);
    RECT mainRect{}, subRect{};
    // The rectangles are read in steps, while the windows are being tracked. Two Downs select the
    // item with the sub-menu and Right opens it, so its window has its final place when the next
    // step reads it.
    const CDuiString result = Play(menu, POINT{work.right - 5, work.bottom - 5},
                                   {[&] { GetWindowRect(mainHwnd, &mainRect); }, Key(VK_DOWN), Key(VK_DOWN),
                                    Key(VK_RIGHT), [&] { GetWindowRect(moreHwnd, &subRect); }, Key(VK_ESCAPE)});
    EXPECT_EQ(result, L"null");
    // The menu is 120 x 120. Starting at right - 5 it would pass the edge, so its left moves to
    // right - 120. Opened upwards, its bottom lies on the point at bottom - 5 and its top at
    // bottom - 125.
    EXPECT_EQ(mainRect, (RECT{work.right - 120, work.bottom - 125, work.right, work.bottom - 5}))
        << "pulled in from the right edge, above the point";
    EXPECT_EQ(subRect.right, mainRect.left) << "the sub-menu opens to the left, against its parent";
    EXPECT_EQ(RectWidth(subRect), 100);
}

TEST(MenuPlacementTest, MenusStayInsideTheWorkArea)
{
    // A 1280 x 800 screen with a 32-pixel panel at the bottom.
    const RECT work{0, 0, 1280, 768};
    struct PopupRow {
        const char* what;
        POINT at;
        SIZE menu;
        POINT expected;
    };
    // The two axes are decided separately. For (1270, 760), x becomes 1280 - 100 = 1180 and y
    // becomes 760 - 48 = 712. Touching the edge still fits: 1180 + 100 = 1280 and 720 + 48 = 768.
    // The menu of 780 fits neither below nor above y = 60, so it ends at the bottom edge and
    // starts at 768 - 780 = -12.
    const PopupRow popups[] = {
        {"room everywhere", {100, 100}, {100, 48}, {100, 100}},
        {"near the bottom-right corner: above and left", {1270, 760}, {100, 48}, {1180, 712}},
        {"at the right edge: pulled left", {1250, 100}, {100, 48}, {1180, 100}},
        {"at the bottom edge: above", {100, 740}, {100, 48}, {100, 692}},
        {"exactly fitting stays", {1180, 720}, {100, 48}, {1180, 720}},
        {"too tall for above: against the bottom", {100, 60}, {100, 780}, {100, -12}},
    };
    for (const PopupRow& row : popups) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(PlacePopupMenu(row.at, row.menu, work), row.expected);
    }
    struct SubRow {
        const char* what;
        long anchorX, itemWidth, interval, width, expected;
    };
    // At 600 the sub-menu ends at 700 and stays. At 1250 it would end at 1350, past 1280, so it
    // moves left by twice the interval plus both widths: 1250 - 200 = 1050. An interval of -3
    // shortens that shift to 190 and gives 1060.
    const SubRow subs[] = {
        {"fits to the right", 600, 96, 2, 100, 600},
        {"would pass the right edge: to the left", 1250, 96, 2, 100, 1250 - (4 + 96 + 100)},
        {"a negative interval overlaps the parent", 1250, 96, -3, 100, 1250 - (-6 + 96 + 100)},
    };
    for (const SubRow& row : subs) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(PlaceSubMenuX(row.anchorX, row.itemWidth, row.interval, row.width, work), row.expected);
    }
}

}  // namespace
