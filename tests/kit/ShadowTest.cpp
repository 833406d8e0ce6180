/*
 * Checks that a window's shadow keeps to its place, disappears with the window and may fail to
 * load without harming it, and that a window's opacity is stored as given. The shadow tests call
 * Initialize first, then attach the shadow to an open window with Create and give it an image with
 * SetImage.
 */
#include "GalleryWindow.h"
#include "ProbeWindow.h"

#include "CWndShadow.h"
#include "KitGeometry.h"
#include "ResourceRegistry.h"

#include <gtest/gtest.h>

using namespace duikit;

namespace {

TEST(ShadowTest, FollowsItsWindowOutsideByTheCornerSizes)
{
    ASSERT_TRUE(CWndShadow::Initialize(nullptr));
    GalleryWindow window;
    const HWND hwnd = window.Open();
    CWndShadow shadow;
    ASSERT_TRUE(shadow.Create(hwnd));
    ASSERT_TRUE(shadow.SetImage(L"shadow.png", RECT{16, 16, 16, 16}, RECT{}));
    RECT frame{};
    GetWindowRect(hwnd, &frame);
    EXPECT_TRUE(shadow.IsShown());
    EXPECT_EQ(shadow.GetShadowRect(), (RECT{frame.left - 16, frame.top - 16, frame.right + 16, frame.bottom + 16}));
    MoveWindow(hwnd, 50, 60, 800, 560);
    // The frame widened by 16 on each side: 50 - 16 = 34, 60 - 16 = 44, 50 + 800 + 16 = 866 and 60
    // + 560 + 16 = 636. No messages are pumped in between, so the shadow must follow within the
    // MoveWindow call.
    EXPECT_EQ(shadow.GetShadowRect(), (RECT{34, 44, 866, 636}));
    ShowWindow(hwnd, SW_HIDE);
    EXPECT_FALSE(shadow.IsShown());
    DestroyWindow(hwnd);
}

TEST(ShadowTest, AMissingImageOnlyLosesTheShadow)
{
    ASSERT_TRUE(CWndShadow::Initialize(nullptr));
    GalleryWindow window;
    const HWND hwnd = window.Open();
    CWndShadow shadow;
    ASSERT_TRUE(shadow.Create(hwnd));
    EXPECT_FALSE(shadow.SetImage(L"no-such-shadow.png", RECT{16, 16, 16, 16}, RECT{}));
    // Create has already succeeded here, so the shadow exists but stays hidden for want of an
    // image.
    EXPECT_FALSE(shadow.IsShown());
    EXPECT_TRUE(IsWindowVisible(hwnd));
    DestroyWindow(hwnd);
}

TEST(LayeredOpacityTest, KeepsTheValueGivenAndTheLayoutsStartingValue)
{
    GalleryWindow window;
    // The opacity attribute supplies the starting value, which a later SetLayeredOpacity replaces.
    window.layout = L"<Window size=\"100,32\" opacity=\"155\"><Label/></Window>";
    const HWND hwnd = window.Open();
    EXPECT_EQ(window.GetPaintManager().GetLayeredOpacity(), 155);
    window.GetPaintManager().SetLayeredOpacity(5);
    EXPECT_EQ(window.GetPaintManager().GetLayeredOpacity(), 5);
    DestroyWindow(hwnd);
}

}  // namespace
