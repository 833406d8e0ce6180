/*
 * Drives real controls in a test window with simulated mouse input and timers, and checks what
 * reaches the outside. A click goes to the centre of a named control, and the notifications it
 * causes are collected in host.notes, whose exact order the tests compare. Through host.onNotify a
 * test can act in the middle of an event, to look at a control's state or remove it. Timer
 * messages are watched from inside, by a control class made for that.
 */
#include "LayoutHost.h"
#include "ProbeWindow.h"

#include "InputSimulation.h"
#include "WindowApi.h"
#include "controls/CCheckBoxUI.h"
#include "controls/CContainerUI.h"
#include "controls/COptionUI.h"

#include <gtest/gtest.h>

using namespace duikit;
using Note = std::pair<std::wstring, std::wstring>;

namespace {

constexpr int kDeadlineMs = 10000;

// The heights matter to the tests: two rows of 30 put "row" at 60 to 90, and the unnamed control
// at the end takes the space below 150, where nothing answers a click.
const wchar_t* const kControls =
    L"<Window size=\"400,300\"><VerticalLayout>"
    L"<HorizontalLayout height=\"30\">"
    L"  <Button name=\"ok\" width=\"80\"/><Button name=\"off\" width=\"80\" enabled=\"false\"/>"
    L"  <CheckBox name=\"agree\" width=\"80\"/></HorizontalLayout>"
    L"<HorizontalLayout height=\"30\">"
    L"  <Option name=\"png\" group=\"fmt\" width=\"60\" selected=\"true\"/><Option name=\"jpg\" group=\"fmt\" "
    L"width=\"60\"/>"
    L"  <Option name=\"bmp\" group=\"fmt\" width=\"60\"/></HorizontalLayout>"
    L"<VerticalLayout name=\"rows\" height=\"90\"><HorizontalLayout name=\"row\" height=\"30\">"
    L"  <Button name=\"op_del\" width=\"30\"/></HorizontalLayout></VerticalLayout>"
    L"<Control/></VerticalLayout></Window>";

class ControlEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hwnd = host.Open(kControls);
        // Controls have no positions before the layout has run, and Click aims at the centre of a
        // control's rectangle.
        host.pm.UpdateLayout();
    }
    void TearDown() override { DestroyWindow(hwnd); }
    void Click(const wchar_t* name) { SimulateClick(hwnd, CenterOf(host.Find(name))); }
    bool Selected(const wchar_t* name) { return static_cast<COptionUI*>(host.Find(name))->IsSelected(); }

    LayoutHost host;
    HWND hwnd = nullptr;
};

TEST_F(ControlEventsTest, ButtonClicksOnlyWhenEnabledAndReleasedOverItself)
{
    Click(L"ok");
    Click(L"off");
    // Pressed on the button but released over the empty area at the bottom right, which must count
    // as no click. Of the three attempts only the first leaves a note.
    SimulateMouse(hwnd, WM_LBUTTONDOWN, CenterOf(host.Find(L"ok")));
    SimulateMouse(hwnd, WM_MOUSEMOVE, POINT{390, 290});
    SimulateMouse(hwnd, WM_LBUTTONUP, POINT{390, 290});
    EXPECT_EQ(host.notes, (std::vector<Note>{{L"click", L"ok"}}));
}

TEST_F(ControlEventsTest, OptionsOfAGroupExcludeEachOther)
{
    Click(L"jpg");
    EXPECT_TRUE(Selected(L"jpg"));
    EXPECT_FALSE(Selected(L"png"));
    EXPECT_FALSE(Selected(L"bmp"));
    Click(L"jpg");
    EXPECT_TRUE(Selected(L"jpg")) << "clicking the selected option keeps it selected";
    // The deselected "png" sends nothing of its own, and the second click on "jpg" brings no
    // selectchanged because nothing changed.
    EXPECT_EQ(host.notes, (std::vector<Note>{{L"click", L"jpg"}, {L"selectchanged", L"jpg"}, {L"click", L"jpg"}}));
}

TEST_F(ControlEventsTest, CheckBoxTogglesAfterTheClickArrives)
{
    // Starts as true, so the first expectation below can hold only if the handler really ran and
    // saw the box still unticked.
    bool selectedAtClick = true;
    host.onNotify = [&](TNotifyUI& msg) {
        if (msg.sType == L"click")
            selectedAtClick = static_cast<CCheckBoxUI*>(msg.pSender)->GetCheck();
    };
    Click(L"agree");
    EXPECT_FALSE(selectedAtClick);
    EXPECT_TRUE(Selected(L"agree"));
    Click(L"agree");
    EXPECT_TRUE(selectedAtClick);
    EXPECT_FALSE(Selected(L"agree"));
    // Two notes for each of the two clicks.
    EXPECT_EQ(host.notes.size(), 4u);
}

TEST_F(ControlEventsTest, AControlMayRemoveItsOwnRowFromItsClick)
{
    host.onNotify = [&](TNotifyUI& msg) {
        if (msg.sType != L"click")
            return;
        auto* rows = static_cast<CContainerUI*>(host.Find(L"rows"));
        // The sender is still handling its click while its parent is taken out, so the removal may
        // not delete it on the spot. Find must miss both controls at once all the same, even
        // before the deletion.
        rows->Remove(msg.pSender->GetParent());
    };
    Click(L"op_del");
    EXPECT_EQ(host.Find(L"row"), nullptr);
    EXPECT_EQ(host.Find(L"op_del"), nullptr);
    PumpPendingMessages();  // the row is deleted now; ASan checks nobody touches it
    // The point lies where the removed row was, so a leftover hover or hit-test pointer to it
    // would be used here.
    SimulateMouse(hwnd, WM_MOUSEMOVE, POINT{10, 70});
}

// Notes the id of each timer that reaches it and leaves all other events to the base class.
class Ticker : public CControlUI {
public:
    std::vector<WPARAM> ticks;
    void DoEvent(TEventUI& event) override
    {
        if (event.Type == UIEVENT_TIMER)
            ticks.push_back(event.wParam);
        else
            CControlUI::DoEvent(event);
    }
};

class TickerFactory : public IDialogBuilderCallback {
public:
    // Null for other names leaves them to the builder, which is how the VerticalLayout around the
    // tickers still gets made.
    CControlUI* CreateControl(std::wstring_view name) override { return name == L"Ticker" ? new Ticker : nullptr; }
};

TEST(ControlTimerTest, ArrivesInDoEventUntilKilledOrTheControlIsGone)
{
    TickerFactory factory;
    LayoutHost host;
    host.callback = &factory;
    const HWND hwnd =
        host.Open(L"<VerticalLayout name=\"col\"><Ticker name=\"a\"/><Ticker name=\"b\"/></VerticalLayout>");
    auto* a = static_cast<Ticker*>(host.Find(L"a"));
    auto* b = static_cast<Ticker*>(host.Find(L"b"));
    // Different ids show that each control receives its own timer and not its neighbour's.
    ASSERT_TRUE(a->SetTimer(13, 1));
    ASSERT_TRUE(b->SetTimer(12, 20));
    PUMP_UNTIL(a->ticks.size() >= 3 && !b->ticks.empty(), kDeadlineMs, "both controls' timers");
    EXPECT_EQ(a->ticks.front(), 13u);
    EXPECT_EQ(b->ticks.front(), 12u);
    EXPECT_TRUE(a->KillTimer(13));
    // Taken after KillTimer, so ticks that came before it do not count against it.
    const size_t atKill = a->ticks.size();
    static_cast<CContainerUI*>(host.Find(L"col"))->Remove(b);  // b's timer must die with it
    // The condition is never met, so this simply pumps for 100 ms, time enough for many ticks of a
    // 1 ms timer. From here on b may be deleted and must not be read.
    PumpMessagesUntil([] { return false; }, 100);
    EXPECT_EQ(a->ticks.size(), atKill);
    DestroyWindow(hwnd);
}

}  // namespace
