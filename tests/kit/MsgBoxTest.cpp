/*
 * Checks the message box in two ways: the size and label text it takes for messages of different
 * widths, and the code it returns for each clicked button. The sizing tests create a box without
 * running it, set a message and compare the window's size with text measured in the label's own
 * font. One test hands ComputeLayout an artificial measure instead, so that its numbers don't
 * depend on fonts. The click tests call ShowMsgBox over a parent whose timer finds the box and
 * clicks it while the call is still blocking. The skin program is shared static state that must be
 * set before a box is created.
 */
#include "CMsgBoxDlg.h"
#include "LayoutHost.h"
#include "ProbeWindow.h"

#include "CRenderEngine.h"
#include "CWndShadow.h"
#include "InputSimulation.h"
#include "controls/CLabelUI.h"

#include <gtest/gtest.h>

using namespace duikit;

namespace {

constexpr int kDeadlineMs = 10000;

// A box for measuring: created from the program's skin but never run.
class OpenBox {
public:
    explicit OpenBox(MsgBoxVariant variant) : box(variant) { hwnd = box.Create(nullptr, L"提示", 0x96C80000, 0x40000); }
    ~OpenBox() { DestroyWindow(hwnd); }
    SIZE Size() const
    {
        RECT rc{};
        GetWindowRect(hwnd, &rc);
        return SIZE{RectWidth(rc), RectHeight(rc)};
    }
    // The cast is unchecked: it relies on the skin's msgLabel being a CLabelUI, and on the window
    // having been created.
    CLabelUI* Label() { return static_cast<CLabelUI*>(box.GetPaintManager().FindControl(L"msgLabel")); }
    // DT_CALCRECT only writes the extent back into rc and draws nothing, so no device context is
    // needed. A width of 9999 serves as "one line", and a real width gives the wrapped height.
    SIZE Measure(const std::wstring& text, long width)
    {
        RECT rc{0, 0, width, 9999};
        CRenderEngine::DrawText(nullptr, &box.GetPaintManager(), rc, text, 0, Label()->GetFont(),
                                DT_CALCRECT | DT_WORDBREAK);
        return SIZE{RectWidth(rc), RectHeight(rc)};
    }

    // As a member, the dialog is destroyed after the destructor's body has run, so its window is
    // gone before the object that serves it.
    CMsgBoxDlg box;
    HWND hwnd = nullptr;
};

class MsgBoxTest : public ::testing::Test {
protected:
    // Some tests switch to the Setup skin. Setting Pictavo both before and after each test keeps
    // that choice from leaking into the next one, even when a test stops at a failed ASSERT.
    void SetUp() override
    {
        CWndShadow::Initialize(nullptr);
        CWinBaseEx::SetProgram(SkinProgram::Pictavo);
    }
    void TearDown() override { CWinBaseEx::SetProgram(SkinProgram::Pictavo); }
};

// A message of the given single-line width in the box's font, made of
// characters of different widths; empty when none of the tried mixes fits.
std::wstring MessageOfWidth(OpenBox& box, long width)
{
    // Searches up to 21 * 41 * 9 = 7749 mixes and returns the first exact hit. The wide characters
    // make the big steps, while the narrow ones and the dots fill in the remaining pixels, so most
    // fonts should offer some mix for a given width.
    for (int wide = 0; wide <= 20; ++wide)
        for (int narrow = 0; narrow <= 40; ++narrow)
            for (int dots = 0; dots <= 8; ++dots) {
                const std::wstring text =
                    std::wstring(wide, L'\u786E') + std::wstring(narrow, L'a') + std::wstring(dots, L'.');
                if (box.Measure(text, 9999).cx == width)
                    return text;
            }
    return {};
}

TEST_F(MsgBoxTest, AShortMessageGivesTheSmallBoxCentredOnOneLine)
{
    OpenBox box(MsgBoxVariant::Converter);
    ASSERT_NE(box.hwnd, nullptr) << "the converter skin has no MsgBoxDlg.xml";
    box.box.SetMessage(L"提示", L"请先添加文件...", kMsgBoxSingleOk);
    EXPECT_EQ(box.Size(), (SIZE{320, 180}));
    EXPECT_EQ(box.Label()->GetTextStyle(), 37u);
    EXPECT_EQ(box.Label()->GetText(), L"请先添加文件...") << "short messages get no indent";
}

TEST_F(MsgBoxTest, AMessageExactly260PixelsWideIsLong)
{
    OpenBox box(MsgBoxVariant::Converter);
    // The two messages sit on either side of the limit: 260 pixels already count as long and 259
    // are still short, so a comparison that is off by one fails in one of the halves.
    const std::wstring message = MessageOfWidth(box, 260);
    ASSERT_FALSE(message.empty()) << "no test message measures 260 pixels in this font";
    box.box.SetMessage(L"提示", message, kMsgBoxSingleOk);
    EXPECT_NE(box.Size(), (SIZE{320, 180}));
    EXPECT_GE(box.Size().cy, 213);
    EXPECT_EQ(box.Label()->GetText(), L"    " + message) << "the converter indents long messages";

    // The same box is used again, which also shows that a short message brings a grown box back to
    // the small size.
    const std::wstring shorter = MessageOfWidth(box, 259);
    ASSERT_FALSE(shorter.empty());
    box.box.SetMessage(L"提示", shorter, kMsgBoxSingleOk);
    EXPECT_EQ(box.Size(), (SIZE{320, 180}));
}

TEST_F(MsgBoxTest, LongMessagesStopAtTheProgramsWidthWithTheirHeightRule)
{
    // One unbroken row of 300 wide characters is meant to exceed both programs' maximum widths, so
    // the box width is pinned and only the height depends on the font.
    const std::wstring longText(300, L'\u5B57');
    const struct {
        const char* program;
        SkinProgram skin;
        MsgBoxVariant variant;
        long width;
        // Whether two extra single-line heights are added to the box's height.
        bool twoLineHeights;
        std::wstring indent;
    } cases[] = {
        {"converter", SkinProgram::Pictavo, MsgBoxVariant::Converter, 380, true, L"    "},
        {"installer", SkinProgram::Setup, MsgBoxVariant::Installer, 480, false, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        CWinBaseEx::SetProgram(c.skin);
        OpenBox box(c.variant);
        ASSERT_NE(box.hwnd, nullptr);
        box.box.SetMessage(L"提示", longText, kMsgBoxCancelOk);
        const long line = box.Measure(longText, 9999).cy;
        // The text gets the box's width less 60, so 320 pixels in the converter and 420 in the
        // installer. The indent is measured too because it can push characters onto another line.
        const long wrapped = box.Measure(c.indent + longText, c.width - 60).cy;
        // The height is the wrapped text plus 130, and for the converter two more lines. With
        // lines of 20 and a wrapped height of 100, the converter would get 270 and the installer
        // 230.
        EXPECT_EQ(box.Size(), (SIZE{c.width, wrapped + 130 + (c.twoLineHeights ? 2 * line : 0)}));
    }
}

TEST_F(MsgBoxTest, NoLongBoxIsShorterThan213)
{
    // The lengths start near the limit between short and long messages and go up to a few lines of
    // text, where the minimum height matters.
    for (const int length : {19, 20, 24, 30, 40, 60}) {
        SCOPED_TRACE(testing::Message() << length << " characters");
        for (const MsgBoxVariant variant : {MsgBoxVariant::Converter, MsgBoxVariant::Installer}) {
            OpenBox box(variant);
            box.box.SetMessage(L"提示", std::wstring(static_cast<size_t>(length), L'\u5B57'), kMsgBoxSingleOk);
            // A box at the small size holds a short message, to which the minimum of 213 doesn't
            // apply. Which lengths are short depends on the font, so they are recognised by the
            // size and not listed.
            if (box.Size() == SIZE{320, 180})
                continue;
            EXPECT_GE(box.Size().cy, 213);
            EXPECT_GE(box.Size().cx, 320);
        }
    }
}

TEST(MsgBoxLayoutTest, FollowsTheSizingStepsOnAGivenMeasure)
{
    // Every character 10 wide and 20 high, wrapping only at blanks.
    const auto measure = [](const std::wstring& text, long width) {
        long lines = 1, current = 0, widest = 0, word = 0;
        // The loop runs one step past the last character, so that the end of the text closes the
        // last word just as a blank does.
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text[i] != L' ') {
                ++word;
                continue;
            }
            // A word that joins a started line also costs the blank before it: "ab cd" needs 2 + 1
            // + 2 = 5 columns, which is 50 wide.
            const long needed = current ? current + 1 + word : word;
            // A break needs something on the line already, so the first word stays whole even when
            // it is too wide: 26 letters at width 200 give 260 x 20.
            if (current && needed * 10 > width) {
                ++lines;
                current = word;
            } else {
                current = needed;
            }
            widest = std::max(widest, current * 10);
            word = 0;
        }
        return SIZE{widest, lines * 20};
    };
    const auto layout = [&](MsgBoxVariant v, std::wstring m) { return CMsgBoxDlg::ComputeLayout(v, m, measure).size; };
    EXPECT_EQ(layout(MsgBoxVariant::Converter, L"abc"), (SIZE{320, 180}));
    // One unbreakable piece 260 wide is long; the box grows by twice the piece,
    // hits the maximum, and is held at the minimum height.
    EXPECT_EQ(layout(MsgBoxVariant::Installer, std::wstring(26, L'x')), (SIZE{480, 213}));
    EXPECT_EQ(layout(MsgBoxVariant::Converter, std::wstring(26, L'x')), (SIZE{380, 213}));
    // 25 characters are 250 wide, under the limit of 260, so the box stays small.
    EXPECT_EQ(layout(MsgBoxVariant::Installer, std::wstring(25, L'x')), (SIZE{320, 180}));
    // 60 times five characters make about 3000 on one line, far more than either maximum, so each
    // variant stops at its own width.
    std::wstring words;
    for (int i = 0; i < 60; ++i)
        words += L"word ";
    EXPECT_EQ(layout(MsgBoxVariant::Installer, words).cx, 480);
    EXPECT_EQ(layout(MsgBoxVariant::Converter, words).cx, 380);
}

// Runs a box over a parent window and clicks the named button once it shows;
// returns what ShowMsgBox returned. keysFirst: Escape and Enter go to the box
// before the click (they must not close it).
struct BoxRun {
    int code = -1;
    // Read just before the click: whether the box's window still existed.
    bool survivedKeys = false;
    // Read after the box has closed but before the parent is destroyed.
    bool parentShown = false;
};

BoxRun ShowAndClick(MsgBoxVariant variant, int mode, const wchar_t* button, bool keysFirst = false)
{
    ProbeWindow parent;
    const HWND owner = parent.Create(nullptr, L"owner", WS_POPUP, 0, 0, 0, 400, 300);
    BoxRun run;
    int ticks = 0;
    // Runs inside the box's own message loop, while ShowMsgBox has not yet returned. Messages
    // other than the timer's get no answer here and take the window's normal path.
    parent.onMessage = [&](UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_TIMER)
            return std::nullopt;
        const std::vector<HWND> owned = GetOwnedWindows(owner);
        // The timer may fire before the box exists. It keeps running, so the next tick looks
        // again.
        if (owned.empty())
            return 0;
        // The keys go out in one tick and the box is checked in the next, which gives it a turn of
        // the loop in which it could have closed.
        if (keysFirst && ticks++ == 0) {
            SimulateKey(owned.front(), VK_ESCAPE, L"\x1b");
            SimulateKey(owned.front(), VK_RETURN, L"\r");
            return 0;
        }
        run.survivedKeys = IsWindow(owned.front());
        // Stopped before the click, so that no later tick can click a second time.
        KillTimer(owner, 1);
        SimulateClickOn(owned.front(), button);
        return 0;
    };
    // The timer has to be running before ShowMsgBox is called, since that call returns only once
    // the box is closed.
    SetTimer(owner, 1, 20);
    // The converter's overload takes no title, while the installer's takes one before the message.
    run.code = variant == MsgBoxVariant::Converter ? ShowMsgBox(owner, L"确定要删除吗？", mode)
                                                   : ShowMsgBox(owner, L"提示", L"确定要删除吗？", mode);
    // The parent was created without WS_VISIBLE, so it is visible here only if showing the box
    // made it so.
    run.parentShown = IsWindowVisible(owner);
    DestroyWindow(owner);
    return run;
}

TEST_F(MsgBoxTest, EachButtonReturnsItsCode)
{
    const struct {
        int mode;
        const wchar_t* button;
        int code;
    } cases[] = {
        {kMsgBoxYesNo, L"btnNo", 4},         {kMsgBoxYesNo, L"btnYes", 2},   {kMsgBoxSingleYes, L"btnSingleYes", 2},
        {kMsgBoxCancelOk, L"btnCancel", 16}, {kMsgBoxCancelOk, L"btnOk", 8}, {kMsgBoxSingleOk, L"btnSingleOk", 8},
        {kMsgBoxCancelOk, L"closeBtn", 1},   {kMsgBoxYesNo, L"closeBtn", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        EXPECT_EQ(ShowAndClick(MsgBoxVariant::Converter, c.mode, c.button).code, c.code);
    }
}

TEST_F(MsgBoxTest, EscapeAndEnterLeaveTheBoxOpen)
{
    // The box is closed by closeBtn because its code 1 differs from the 8 of btnOk and the 16 of
    // btnCancel: a key that acted as one of those would show up in the code.
    const BoxRun run = ShowAndClick(MsgBoxVariant::Converter, kMsgBoxCancelOk, L"closeBtn", true);
    EXPECT_TRUE(run.survivedKeys);
    EXPECT_EQ(run.code, 1);
}

TEST_F(MsgBoxTest, TheConverterShowsAHiddenParentFirst)
{
    EXPECT_TRUE(ShowAndClick(MsgBoxVariant::Converter, kMsgBoxSingleOk, L"btnSingleOk").parentShown);
    // The installer's box needs its own skin. TearDown switches back.
    CWinBaseEx::SetProgram(SkinProgram::Setup);
    EXPECT_FALSE(ShowAndClick(MsgBoxVariant::Installer, kMsgBoxSingleOk, L"btnSingleOk").parentShown);
}

}  // namespace
