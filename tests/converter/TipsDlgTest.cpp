/*
 * Opens toasts over a real owner window and checks their text, size, place, opacity and end.
 * ShowTip adds each toast to the list that GetOpenTips returns, and the tests reach the windows
 * through that list. Fading and closing need a running message loop, so the tests pump messages
 * before they expect a window to be gone.
 */
#include "CTipsDlg.h"

#include "CRenderEngine.h"
#include "KitGeometry.h"
#include "MessageApi.h"
#include "MessagePump.h"
#include "WindowApi.h"
#include "controls/CLabelUI.h"

#include <gtest/gtest.h>

#include <set>

using namespace duikit;

namespace {

constexpr int kDeadlineMs = 10000;

// Any skinned window serves as the owner the toasts centre on.
class OwnerWindow : public CWinBaseEx {
public:
    const wchar_t* GetWindowClassName() const override { return L"OwnerProbe"; }
    std::wstring GetSkinFile() override { return L"MsgBoxDlg.xml"; }
};

class TipsDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hwnd = owner.Create(nullptr, L"owner", WS_POPUP | WS_VISIBLE, 0, 200, 150, 600, 400);
        ASSERT_NE(hwnd, nullptr);
    }
    void TearDown() override
    {
        // Toasts go before the owner they were opened over, and each step is pumped so that no
        // message is left for the next test.
        CloseAllTips();
        PumpPendingMessages();
        DestroyWindow(hwnd);
        PumpPendingMessages();
    }
    static CLabelUI* LabelOf(CTipsDlg* tip)
    {
        return static_cast<CLabelUI*>(tip->GetPaintManager().FindControl(L"tipsLabel"));
    }
    static long TextWidth(CTipsDlg* tip, const std::wstring& text)
    {
        // With DT_CALCRECT nothing is drawn; the generous rectangle is shrunk to the text,
        // measured in the label's own font.
        RECT rc{0, 0, 9999, 9999};
        CRenderEngine::DrawText(nullptr, &tip->GetPaintManager(), rc, text, 0, LabelOf(tip)->GetFont(),
                                DT_CALCRECT | DT_SINGLELINE);
        return RectWidth(rc);
    }

    OwnerWindow owner;
    HWND hwnd = nullptr;
};

TEST_F(TipsDlgTest, ShowsTheTextSizedToItCentredOverTheOwner)
{
    const std::wstring texts[] = {L"请先添加文件...", L"正在处理数据中，请稍后添加...",
                                  L"一段很长很长的提示文字，它让提示框变宽，但高度保持不变"};
    for (const auto& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        ShowTip(hwnd, text);
        ASSERT_FALSE(GetOpenTips().empty());
        // Toasts of earlier rounds may still be open, so the newest is taken from the end of the
        // list.
        CTipsDlg* tip = GetOpenTips().back();
        EXPECT_EQ(LabelOf(tip)->GetText(), text);
        RECT frame{}, ownerFrame{};
        GetWindowRect(tip->GetHWND(), &frame);
        GetWindowRect(hwnd, &ownerFrame);
        // The width follows the text with 40 pixels added, so a text of 100 pixels gives 140,
        // while the height stays at 32.
        EXPECT_EQ(RectWidth(frame), TextWidth(tip, text) + 40);
        EXPECT_EQ(RectHeight(frame), 32);
        // Halving whole numbers rounds, hence the tolerance of 2 pixels.
        EXPECT_NEAR((frame.left + frame.right) / 2, (ownerFrame.left + ownerFrame.right) / 2, 2);
        EXPECT_NEAR((frame.top + frame.bottom) / 2, (ownerFrame.top + ownerFrame.bottom) / 2, 2);
        EXPECT_EQ(tip->GetPaintManager().GetLayeredOpacity(), 155);
        EXPECT_TRUE(IsWindowVisible(tip->GetHWND()));
        EXPECT_FALSE(GetWindowLong(tip->GetHWND(), GWL_STYLE) & (WS_THICKFRAME | WS_MAXIMIZEBOX));
    }
}

TEST_F(TipsDlgTest, EachToastFadesInStepsOfTenAndClosesByItself)
{
    for (int i = 0; i < 3; ++i)
        ShowTip(hwnd, L"请先添加文件...");
    ASSERT_EQ(GetOpenTips().size(), 3u);
    std::vector<HWND> windows;
    // The handles are kept because the list will be empty by the time the windows are checked.
    for (CTipsDlg* tip : GetOpenTips())
        windows.push_back(tip->GetHWND());

    // Sample the first toast's opacity while it fades; every value seen must be
    // a step of the fade from 155.
    std::set<int> seen;
    CTipsDlg* first = GetOpenTips().front();
    const bool closed = PumpMessagesUntil(
        [&] {
            // The toast is read only while its window exists; the pointer must not be used after
            // that.
            if (IsWindow(windows[0]))
                seen.insert(first->GetPaintManager().GetLayeredOpacity());
            return GetOpenTips().empty();
        },
        kDeadlineMs);
    ASSERT_TRUE(closed) << "the toasts did not close within " << kDeadlineMs << " ms";
    PumpPendingMessages();
    for (HWND window : windows)
        EXPECT_FALSE(IsWindow(window));
    // A toast that closed without fading would show just one value.
    EXPECT_GE(seen.size(), 2u) << "the toast never faded";
    for (int opacity : seen) {
        EXPECT_LE(opacity, 155);
        // For example 145 and 135 are steps of the fade, while 150 would leave a remainder of 5.
        EXPECT_EQ((155 - opacity) % 10, 0) << opacity;
    }
}

TEST_F(TipsDlgTest, CloseAllTipsClosesEveryOpenToastAtOnce)
{
    ShowTip(hwnd, L"一");
    ShowTip(hwnd, L"二");
    std::vector<HWND> windows;
    for (CTipsDlg* tip : GetOpenTips())
        windows.push_back(tip->GetHWND());
    ASSERT_EQ(windows.size(), 2u);
    CloseAllTips();
    // The list must be empty before any message is pumped; the windows themselves are checked only
    // after pumping.
    EXPECT_TRUE(GetOpenTips().empty());
    PumpPendingMessages();
    for (HWND window : windows)
        EXPECT_FALSE(IsWindow(window));
}

}  // namespace
