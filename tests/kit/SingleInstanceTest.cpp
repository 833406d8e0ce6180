/*
 * Plays both the first and the second start of a program inside one test process. The first call
 * of EnsureSingleInstance with a lock name returns false and takes the lock; a window with the
 * agreed title is then created, and later calls with that name stand for the second start. The
 * window's message override records each WM_COPYDATA before the base handles it, and the tests
 * read those records afterwards. Each test uses lock names of its own, because its first call has
 * to find the lock free.
 */
#include "SingleInstance.h"

#include "CWinBaseEx.h"

#include "CWndShadow.h"
#include "KitConstants.h"
#include "MessageApi.h"
#include "WindowApi.h"

#include <gtest/gtest.h>

#include <vector>

using namespace duikit;

namespace {

// The first instance's window: its base answers the hand-over as in the programs,
// and it remembers what each one carried.
class FirstInstanceWindow : public CWinBaseEx {
public:
    const wchar_t* GetWindowClassName() const override { return L"FirstInstanceWindow"; }
    std::wstring GetSkinFile() override { return L"MsgBoxDlg.xml"; }

    struct HandOver {
        WPARAM tag;
        // True only when a block came with the message and its number, size and pointer are all
        // zero; a missing block counts as false.
        bool emptyBlock;
    };
    std::vector<HandOver> handOvers;

protected:
    LRESULT HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& bHandled) override
    {
        // Noted on the way; the window base answers the hand-over itself.
        if (msg == WM_COPYDATA) {
            // The block belongs to the sender and is valid only while the message is handled, so
            // the verdict is stored and not the pointer.
            const auto* block = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            handOvers.push_back({wParam, block && !block->dwData && !block->cbData && !block->lpData});
        }
        return CWinBaseEx::HandleCustomMessage(msg, wParam, lParam, bHandled);
    }
};

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CWndShadow::Initialize(nullptr);
        CWinBaseEx::SetProgram(SkinProgram::Pictavo);
    }
};

TEST_F(SingleInstanceTest, ASecondStartHandsOverToTheFirstWindowWhateverItsState)
{
    const wchar_t kMutex[] = L"{SingleInstanceTest-hand-over}";
    const std::wstring title = L"Pictavo 单实例";
    ASSERT_FALSE(EnsureSingleInstance(kMutex, title)) << "nothing held the lock yet";
    FirstInstanceWindow first;
    const HWND hwnd = first.Create(nullptr, title.c_str(), WS_POPUP | WS_VISIBLE, 0);
    ASSERT_NE(hwnd, nullptr);

    const struct {
        const char* state;
        int showCommand;
    } cases[] = {{"hidden", SW_HIDE}, {"minimised", SW_MINIMIZE}, {"shown", SW_SHOWNORMAL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        ShowWindow(hwnd, c.showCommand);
        // Emptied in each round so that the size check below counts this round's hand-over alone.
        first.handOvers.clear();
        EXPECT_TRUE(EnsureSingleInstance(kMutex, title)) << "the first instance holds the lock";
        // Must stop the test on failure, as the next lines read element 0.
        ASSERT_EQ(first.handOvers.size(), 1u);
        EXPECT_EQ(first.handOvers[0].tag, 2024u);
        EXPECT_TRUE(first.handOvers[0].emptyBlock);
        // The same two checks serve all three states: the hidden window has to appear, the
        // minimised one has to be restored, and the shown one must stay as it is.
        EXPECT_TRUE(IsWindowVisible(hwnd));
        EXPECT_FALSE(IsIconic(hwnd));
    }
    DestroyWindow(hwnd);
}

TEST_F(SingleInstanceTest, ASecondStartEndsEvenWhenNoWindowHasTheTitle)
{
    const wchar_t kMutex[] = L"{SingleInstanceTest-other-title}";
    ASSERT_FALSE(EnsureSingleInstance(kMutex, L"Pictavo"));
    FirstInstanceWindow first;
    const HWND hwnd = first.Create(nullptr, L"Pictavo", WS_POPUP | WS_VISIBLE, 0);
    // Minimised so that a hand-over to the wrong window would show as a restore.
    ShowWindow(hwnd, SW_MINIMIZE);

    // The answer follows the lock, not the search for a window: it is true although nothing is
    // found. The existing title is the beginning of the one looked for, so a partial match would
    // show here too.
    EXPECT_TRUE(EnsureSingleInstance(kMutex, L"Pictavo Pro"));
    EXPECT_TRUE(first.handOvers.empty());
    EXPECT_TRUE(IsIconic(hwnd)) << "a window of another title stays as it was";
    EXPECT_FALSE(EnsureSingleInstance(L"{SingleInstanceTest-unrelated}", L"Pictavo"))
        << "another program's lock is its own";
    EXPECT_TRUE(first.handOvers.empty());
    DestroyWindow(hwnd);
}

}  // namespace
