/*
 * Plays mouse, keyboard and program calls against the controls of a GalleryWindow and checks both
 * their state and the notifications they raise. The fixture opens a new window for each test and
 * lays it out first, because the simulated clicks are aimed at the controls' rectangles.
 * Notifications collect in the window's notes and button clicks in its clicks, and tests look
 * either for an entry anywhere or at the last one.
 */
#include "GalleryWindow.h"
#include "LayoutHost.h"
#include "ProbeWindow.h"

#include "CDialogBuilder.h"
#include "InputSimulation.h"
#include "controls/CComboUI.h"
#include "controls/CEditUI.h"
#include "controls/CListUI.h"
#include "controls/CRichEditUI.h"
#include "controls/CSliderUI.h"

#include <gtest/gtest.h>

#include <memory>

using namespace duikit;
using Note = std::pair<std::wstring, std::wstring>;

namespace {

constexpr int kDeadlineMs = 10000;

class MoreControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hwnd = window.Open();
        ASSERT_NE(hwnd, nullptr);
        window.GetPaintManager().UpdateLayout();
    }
    void TearDown() override { DestroyWindow(hwnd); }
    // The cast is unchecked, so T must match the control that has this name in the gallery's
    // layout. A lookup that finds nothing stays null.
    template <class T>
    T* Get(const wchar_t* name)
    {
        return static_cast<T*>(window.Find(name));
    }
    // Searches everything noted since the window was opened, so a negative check is only
    // meaningful before the event has first happened.
    bool Noted(const wchar_t* type, const wchar_t* sender)
    {
        return std::find(window.notes.begin(), window.notes.end(), Note{type, sender}) != window.notes.end();
    }

    GalleryWindow window;
    HWND hwnd = nullptr;
};

TEST_F(MoreControlsTest, NumberOnlyEditKeepsDigitsAndReportsLeavingIt)
{
    auto* edit = Get<CEditUI>(L"edit_num");
    SimulateClick(hwnd, CenterOf(edit));
    // The edit starts with "42". End puts the caret behind it, and of the typed "1a2b" only 1 and
    // 2 are kept, which gives "4212".
    SimulateKey(hwnd, VK_END);
    SimulateText(hwnd, L"1a2b");
    EXPECT_EQ(edit->GetText(), L"4212");
    EXPECT_TRUE(Noted(L"textchanged", L"edit_num"));
    EXPECT_FALSE(Noted(L"killfocus", L"edit_num"));
    SimulateClick(hwnd, CenterOf(window.Find(L"label_cjk")));
    EXPECT_TRUE(Noted(L"killfocus", L"edit_num"));
    EXPECT_EQ(edit->GetText(), L"4212") << "the text survives the overlay";
    edit->SetText(L"abc");
    EXPECT_EQ(edit->GetText(), L"abc") << "numbers-only filters typing, not the program";
}

TEST_F(MoreControlsTest, SliderReportsTheValueWhereItIsReleased)
{
    auto* slider = Get<CSliderUI>(L"slider");
    const RECT rc = slider->GetPos();
    const POINT middle{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    SimulateMouse(hwnd, WM_LBUTTONDOWN, POINT{rc.left + 1, middle.y});
    SimulateMouse(hwnd, WM_MOUSEMOVE, POINT{rc.right + 50, middle.y});
    EXPECT_EQ(slider->GetValue(), 100) << "dragging past the end stops at the maximum";
    // The drag has already changed the value, but the notification waits for the button to be
    // released.
    EXPECT_FALSE(Noted(L"valuechanged", L"slider"));
    SimulateMouse(hwnd, WM_MOUSEMOVE, middle);
    SimulateMouse(hwnd, WM_LBUTTONUP, middle);
    EXPECT_EQ(slider->GetValue(), 50);
    EXPECT_TRUE(Noted(L"valuechanged", L"slider"));
    // The number of notes is compared because a valuechanged from the drag is already among them
    // and a search would find that one.
    const size_t notes = window.notes.size();
    slider->SetValue(250);
    EXPECT_EQ(slider->GetValue(), 100);
    EXPECT_EQ(window.notes.size(), notes) << "SetValue raises nothing";
}

TEST_F(MoreControlsTest, ListAddsInsertsRemovesAndSelectsRows)
{
    auto* list = Get<CListUI>(L"list_files");
    ASSERT_EQ(list->GetCount(), 2);
    CDialogBuilder rows;
    const wchar_t* row = L"<ListContainerElement height=\"30\"><Label name=\"cell\"/></ListContainerElement>";
    CControlUI* first = rows.Create(row);
    ASSERT_NE(first, nullptr);
    first->SetName(L"new_top");
    ASSERT_TRUE(list->AddAt(first, 0));
    // Without arguments, Create builds another row from the markup parsed by the first call.
    CControlUI* last = rows.Create();
    last->SetName(L"new_last");
    ASSERT_TRUE(list->Add(last));
    // AddAt refuses the position and does not take the row over, so the unique_ptr remains its
    // owner and frees it.
    std::unique_ptr<CControlUI> stray(rows.Create());
    EXPECT_FALSE(list->AddAt(stray.get(), 9)) << "AddAt beyond the end; the row stays the caller's";
    ASSERT_EQ(list->GetCount(), 4);
    EXPECT_EQ(list->GetItemAt(0)->GetName(), L"new_top");
    EXPECT_EQ(list->GetItemAt(1)->GetName(), L"row_a");
    EXPECT_EQ(list->GetItemAt(3)->GetName(), L"new_last");
    EXPECT_EQ(list->GetItemAt(4), nullptr);

    // The rows are now new_top, row_a, row_b and new_last, so index 2 is row_b. Removing new_top
    // moves it to index 1, and the selection has to move with it.
    EXPECT_TRUE(list->SelectItem(2));
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_EQ(window.notes.back(), (Note{L"itemselect", L"list_files"}));
    EXPECT_TRUE(list->Remove(list->GetItemAt(0)));
    EXPECT_EQ(list->GetCurSel(), 1) << "the selection follows its row";
    EXPECT_EQ(list->GetItemAt(1)->GetName(), L"row_b");
    list->RemoveAll();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_NE(window.Find(L"header_name"), nullptr) << "the header stays";
}

TEST_F(MoreControlsTest, ClickingARowSelectsItButItsButtonOnlyClicks)
{
    auto* list = Get<CListUI>(L"list_files");
    SimulateClick(hwnd, CenterOf(window.Find(L"row_a")));
    EXPECT_EQ(list->GetCurSel(), 0);
    EXPECT_TRUE(Noted(L"itemclick", L"row_a"));
    SimulateClick(hwnd, CenterOf(window.Find(L"row_b_del")));
    // The button is in row_b while row_a is selected, so an unchanged 0 shows that the click did
    // not reach the row. The single entry in clicks shows that clicking a row is not recorded as a
    // button click.
    EXPECT_EQ(list->GetCurSel(), 0);
    EXPECT_EQ(window.clicks, (std::vector<std::wstring>{L"row_b_del"}));
    SimulateClick(hwnd, CenterOf(window.Find(L"row_b_name")));
    EXPECT_EQ(list->GetCurSel(), 1) << "a click on a label of the row selects the row";
}

TEST_F(MoreControlsTest, ComboRaisesItemSelectFromCodeAndFromItsDropDown)
{
    auto* combo = Get<CComboUI>(L"combo_fmt");
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(combo->GetText(), L"jpg");
    EXPECT_TRUE(combo->SelectItem(2));
    EXPECT_EQ(window.notes.back(), (Note{L"itemselect", L"combo_fmt"}));
    // The combo has three entries, so 3 is the first index out of range.
    EXPECT_FALSE(combo->SelectItem(3));

    SimulateClick(hwnd, CenterOf(combo));
    const HWND drop = combo->GetDropWindow();
    ASSERT_TRUE(IsWindow(drop)) << "the click opens the drop-down";
    RECT dropRect{};
    GetClientRect(drop, &dropRect);
    // The point is in the drop-down's own coordinates. Entries are 24 pixels high, so the second
    // spans 24 to 48 and 36 is its middle. Entry 2 was selected before, which makes the 1 below
    // the work of this click.
    SimulateClick(drop, POINT{10, 24 + 12});  // the second entry
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(window.notes.back(), (Note{L"itemselect", L"combo_fmt"}));
    // The drop-down need not be gone when the click returns, so messages are pumped until the
    // window is destroyed and the combo has let go of its handle.
    PUMP_UNTIL(!IsWindow(drop) && !combo->GetDropWindow(), kDeadlineMs, "the drop-down to close");
}

TEST_F(MoreControlsTest, RichEditStreamsRtfAndTextIntoTheSelection)
{
    auto* rich = Get<CRichEditUI>(L"rich_agreement");
    // The result counts the characters taken in: 5 for "Title", 1 for the line break and 4 for
    // "Body". The closing \par adds no empty line.
    EXPECT_EQ(rich->StreamIn(SF_RTF, "{\\rtf1 {\\b Title}\\par Body\\par}"), 10);
    EXPECT_EQ(rich->GetText(), L"Title\nBody");
    // This places the insertion point at the end, so the next stream is appended. Later, 0 to 5
    // selects "Title" and the stream replaces just that word.
    rich->SetSel(-1, -1);
    rich->StreamIn(SF_TEXT | SFF_SELECTION, "\nTail 尾");
    EXPECT_EQ(rich->GetText(), L"Title\nBody\nTail \u5C3E");
    rich->SetSel(0, 5);
    rich->StreamIn(SF_TEXT | SFF_SELECTION, "Head");
    EXPECT_EQ(rich->GetText(), L"Head\nBody\nTail \u5C3E");
    EXPECT_EQ(rich->StreamIn(SF_RTF, "not rtf"), -1);
    EXPECT_EQ(rich->GetText(), L"Head\nBody\nTail \u5C3E") << "a refused stream changes nothing";
    rich->StreamIn(SF_TEXT, "x");
    EXPECT_EQ(rich->GetText(), L"x") << "without SFF_SELECTION everything is replaced";
}

TEST_F(MoreControlsTest, ALongAgreementScrollsWithTheWheel)
{
    auto* rich = Get<CRichEditUI>(L"rich_agreement");
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "第" + std::to_string(i) + "条\n";
    rich->StreamIn(SF_TEXT, text);
    // The scroll range comes from the layout, so it has to run again after the text has changed.
    window.GetPaintManager().UpdateLayout();
    ASSERT_GT(rich->GetScrollRange(), 0);
    POINT screen = CenterOf(rich);
    // WM_MOUSEWHEEL carries its position in screen coordinates, unlike the other mouse messages.
    ClientToScreen(hwnd, &screen);
    // The wheel distance is the signed upper word of wParam, and -120 is one notch towards the
    // user, which scrolls down. The cast to WORD keeps the sign bits from spreading beyond those
    // 16 bits.
    SendMessage(hwnd, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(-120)) << 16,
                MAKELPARAM(screen.x, screen.y));
    EXPECT_GT(rich->GetScrollPos(), 0);
}

}  // namespace
