/*
 * Checks what ends up on the screen: layouts are opened in a LayoutHost, the window is captured as
 * a picture, and single pixels are compared with the colours the layout asks for. A further test
 * counts DoPaint calls to see that invalidations are merged. Where images come from is static
 * state of CPaintManagerUI, so the image tests choose the folder or the zip before they open a
 * window.
 */
#include "LayoutHost.h"
#include "ProbeWindow.h"

#include "CPixelImage.h"
#include "ResourceRegistry.h"
#include "TempDir.h"
#include "WindowApi.h"

#include <filesystem>

#include <gtest/gtest.h>

using namespace duikit;

namespace {

// Upper limit for a wait, in milliseconds. A wait ends as soon as its condition holds, so the full
// time is spent only on failure.
constexpr int kDeadlineMs = 10000;

// Pixels are 0xAARRGGBB, so 0xFFFF0000 gives 255 here and 0 in Green.
int Red(std::uint32_t argb)
{
    return static_cast<int>((argb >> 16) & 0xFF);
}
int Green(std::uint32_t argb)
{
    return static_cast<int>((argb >> 8) & 0xFF);
}

class PaintCounter : public CControlUI {
public:
    int paints = 0;
    bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stop) override
    {
        // Counted before the base class paints, so a call counts whatever the base returns.
        ++paints;
        return CControlUI::DoPaint(hDC, rcPaint, stop);
    }
};

class CounterFactory : public IDialogBuilderCallback {
public:
    // The requested name is ignored, which is how the layout's made-up Counter element becomes a
    // PaintCounter.
    CControlUI* CreateControl(std::wstring_view) override { return new PaintCounter; }
};

TEST(PaintTest, ColoursBordersAndImagesLandWhereTheLayoutPutsThem)
{
    // Drops any zip set earlier, since this layout's image names are meant to be found in the
    // gallery folder.
    CPaintManagerUI::ClearResourceZip();
    CPaintManagerUI::SetResourcePath(PICTAVO_GALLERY_DIR);
    LayoutHost host;
    const HWND hwnd = host.Open(
        L"<Window size=\"200,100\"><Container bkcolor=\"#FFFFFFFF\">"
        L"<Control float=\"true\" pos=\"10,10,50,30\" bkcolor=\"#FFFF0000\" bordersize=\"2\" "
        L"bordercolor=\"#FF0000FF\"/>"
        L"<Control float=\"true\" pos=\"100,0,200,100\" bkimage=\"file='progress_fore.png' dest='10,10,40,40'\"/>"
        L"<Control float=\"true\" pos=\"60,60,90,90\" bkimage=\"file='progress_fore.png' fade='0'\"/>"
        L"</Container></Window>");
    const CPixelImage shot = CPixelImage::FromWindow(hwnd);
    ASSERT_EQ(shot.width, 200);
    EXPECT_EQ(shot.At(30, 20), 0xFFFF0000u) << "background colour";
    // The control spans x 10 to 50, so x = 10 is its own first column: the border is drawn inwards
    // and not around the control.
    EXPECT_EQ(shot.At(10, 20), 0xFF0000FFu) << "border inside the control";
    EXPECT_EQ(shot.At(5, 5), 0xFFFFFFFFu);
    // dest counts from the control's corner: 10 to 40 in a control at 100,0 is 110 to 140 in the
    // window. The point 125,25 is therefore in the middle of the image, while 105,5 is in the
    // control but outside dest.
    const std::uint32_t inDest = shot.At(125, 25);
    EXPECT_GT(Green(inDest), Red(inDest) + 60) << "the image is drawn into its dest";
    EXPECT_EQ(shot.At(105, 5), 0xFFFFFFFFu) << "nothing outside dest";
    EXPECT_EQ(shot.At(75, 75), 0xFFFFFFFFu) << "fade 0 draws nothing";
    DestroyWindow(hwnd);
}

// A picture of the user's, named by its absolute path: read from disk even
// when the skin is a zip, and shown as the file is now, after it was
// replaced (by rename, as downloads are) or deleted.
TEST(PaintTest, AnImageNamedByAnAbsolutePathIsTheFileOnDiskAsItIsNow)
{
    const ResourceView zip = FindResource(900, L"ZIPRES");
    ASSERT_TRUE(!zip.Empty() && CPaintManagerUI::SetResourceZip(zip.data, zip.size));
    TempDir temp;
    // The blank in the name is deliberate; the layout below puts the path in quotes to keep it in
    // one piece.
    const std::filesystem::path picture = temp / "Account x.png";
    const auto writePicture = [&](std::uint32_t argb) {
        CPixelImage image;
        image.width = image.height = 8;
        image.pixels.assign(64, argb);
        ASSERT_TRUE(image.SavePng((temp / "next.png").string()));
        std::filesystem::rename(temp / "next.png", picture);
    };
    writePicture(0xFFFF0000);
    LayoutHost host;
    const std::wstring path = std::filesystem::path(picture).wstring();
    const HWND hwnd = host.Open(L"<Window size=\"40,40\"><Container bkcolor=\"#FFFFFFFF\">"
                                L"<Control name=\"p\" bkimage=\"file=&quot;" +
                                path + L"&quot;\"/></Container></Window>");
    EXPECT_EQ(CPixelImage::FromWindow(hwnd).At(20, 20), 0xFFFF0000u) << "the file beside the zip skin";

    writePicture(0xFF00FF00);
    // Only a repaint is requested and the attribute stays the same, so the new colour can come
    // only from looking at the file again.
    host.Find(L"p")->Invalidate();
    EXPECT_EQ(CPixelImage::FromWindow(hwnd).At(20, 20), 0xFF00FF00u) << "the replaced file";

    std::filesystem::remove(picture);
    host.Find(L"p")->Invalidate();
    EXPECT_EQ(CPixelImage::FromWindow(hwnd).At(20, 20), 0xFFFFFFFFu) << "the deleted file";
    DestroyWindow(hwnd);
    CPaintManagerUI::ClearResourceZip();
}

TEST(PaintTest, ManyInvalidationsInOneLoopTurnGiveOneRepaint)
{
    CounterFactory factory;
    LayoutHost host;
    host.callback = &factory;
    const HWND hwnd = host.Open(L"<Counter name=\"c\"/>");
    auto* counter = static_cast<PaintCounter*>(host.Find(L"c"));
    PUMP_UNTIL(counter->paints > 0, kDeadlineMs, "the first paint");
    // The condition is never true, so this simply pumps for 50 ms and lets the paints caused by
    // opening finish before the count is taken.
    PumpMessagesUntil([] { return false; }, 50);
    const int before = counter->paints;
    for (int i = 0; i < 10; ++i)
        counter->Invalidate();
    PUMP_UNTIL(counter->paints > before, kDeadlineMs, "the repaint");
    // Keeps pumping after the first repaint, so that a surplus second one would still be counted.
    PumpMessagesUntil([] { return false; }, 50);
    EXPECT_EQ(counter->paints, before + 1);
    DestroyWindow(hwnd);
}

}  // namespace
