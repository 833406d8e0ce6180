#include "LayoutHost.h"
#include "ProbeWindow.h"

#include "CPixelImage.h"
#include "WindowApi.h"

#include <gtest/gtest.h>

using namespace duikit;

namespace {

constexpr int kDeadlineMs = 10000;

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
        ++paints;
        return CControlUI::DoPaint(hDC, rcPaint, stop);
    }
};

class CounterFactory : public IDialogBuilderCallback {
public:
    CControlUI* CreateControl(std::wstring_view) override { return new PaintCounter; }
};

TEST(PaintTest, ColoursBordersAndImagesLandWhereTheLayoutPutsThem)
{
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
    EXPECT_EQ(shot.At(10, 20), 0xFF0000FFu) << "border inside the control";
    EXPECT_EQ(shot.At(5, 5), 0xFFFFFFFFu);
    const std::uint32_t inDest = shot.At(125, 25);
    EXPECT_GT(Green(inDest), Red(inDest) + 60) << "the image is drawn into its dest";
    EXPECT_EQ(shot.At(105, 5), 0xFFFFFFFFu) << "nothing outside dest";
    EXPECT_EQ(shot.At(75, 75), 0xFFFFFFFFu) << "fade 0 draws nothing";
    DestroyWindow(hwnd);
}

TEST(PaintTest, ManyInvalidationsInOneLoopTurnGiveOneRepaint)
{
    CounterFactory factory;
    LayoutHost host;
    host.callback = &factory;
    const HWND hwnd = host.Open(L"<Counter name=\"c\"/>");
    auto* counter = static_cast<PaintCounter*>(host.Find(L"c"));
    PUMP_UNTIL(counter->paints > 0, kDeadlineMs, "the first paint");
    PumpMessagesUntil([] { return false; }, 50);
    const int before = counter->paints;
    for (int i = 0; i < 10; ++i)
        counter->Invalidate();
    PUMP_UNTIL(counter->paints > before, kDeadlineMs, "the repaint");
    PumpMessagesUntil([] { return false; }, 50);
    EXPECT_EQ(counter->paints, before + 1);
    DestroyWindow(hwnd);
}

}  // namespace
