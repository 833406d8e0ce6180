/*
 * Checks that DrawRotatedImage turns an image about the centre of its box and clips it there. A
 * custom control draws the image named in its user data at the angle held in its tag, so one
 * layout serves all cases. The fixture writes two bars, red on the left and blue on the right,
 * into a temporary folder and makes it the resource path. Each test then compares pixels of a
 * captured window.
 */
#include "LayoutHost.h"

#include "CPixelImage.h"
#include "CRenderEngine.h"
#include "TempDir.h"
#include "WindowApi.h"

#include <gtest/gtest.h>

using namespace duikit;

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// Paints its "userdata" image turned by its tag (degrees) in its own box.
class RotatingControl : public CControlUI {
public:
    // Replaces the normal background drawing, so the control's image comes from its user data and
    // not from a layout attribute.
    void PaintBkImage(HDC hDC) override
    {
        CRenderEngine::DrawRotatedImage(hDC, m_rcItem, GetUserData(), double(GetTag()));
    }
};

class RotatingFactory : public IDialogBuilderCallback {
public:
    CControlUI* CreateControl(std::wstring_view) override { return new RotatingControl; }
};

// A bar 40 x 10: red on its left half, blue on its right half.
void WriteBar(const std::filesystem::path& file, int width)
{
    CPixelImage bar;
    bar.width = width;
    bar.height = 10;
    // Pixels are stored row by row, so y has to be the outer loop. At width 200, columns 0 to 99
    // are red and the rest blue.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < width; ++x)
            bar.pixels.push_back(x < width / 2 ? kRed : kBlue);
    ASSERT_TRUE(bar.SavePng(file.string()));
}

class RotatedImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteBar(dir / "bar.png", 40);
        WriteBar(dir / "long_bar.png", 200);
        // The tests name images without a folder, so the temporary folder must be the resource
        // source before anything is painted.
        CPaintManagerUI::ClearResourceZip();
        CPaintManagerUI::SetResourcePath(dir.path().wstring());
    }
    // The window: white, with the rotating control at 20,20 .. 80,80.
    CPixelImage Paint(const wchar_t* image, int degrees)
    {
        LayoutHost host;
        host.callback = &factory;
        const HWND hwnd = host.Open(L"<Window size=\"100,100\"><Container bkcolor=\"#FFFFFFFF\">"
                                    L"<Rotating name=\"r\" float=\"true\" pos=\"20,20,80,80\"/></Container></Window>",
                                    100, 100);
        CControlUI* control = host.Find(L"r");
        // Image and angle are set once the layout exists and before the capture, so the picture
        // shows them.
        control->SetUserData(image);
        // The tag is unsigned, so degrees must not be negative: -90 would come back as a huge
        // number.
        control->SetTag(static_cast<UINT_PTR>(degrees));
        CPixelImage shot = CPixelImage::FromWindow(hwnd);
        DestroyWindow(hwnd);
        return shot;
    }

    TempDir dir;
    RotatingFactory factory;
};

TEST_F(RotatedImageTest, TurnsClockwiseAboutTheCentreOfTheBox)
{
    // Sample points 12 pixels from the centre (50,50) along each axis.
    const struct {
        int degrees;
        // Expected colours beside, above and below the centre. At 90 degrees clockwise the red
        // left half points up and the blue right half points down.
        std::uint32_t left, right, up, down;
    } cases[] = {
        {0, kRed, kBlue, kWhite, kWhite},
        {90, kWhite, kWhite, kRed, kBlue},
        {180, kBlue, kRed, kWhite, kWhite},
        {270, kWhite, kWhite, kBlue, kRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees");
        const CPixelImage shot = Paint(L"bar.png", c.degrees);
        ASSERT_EQ(shot.width, 100);
        // The unrotated bar covers about x 30 to 70 and y 45 to 55, so 38 and 62 lie in its two
        // halves, while 12 pixels above or below the centre is already background.
        EXPECT_EQ(shot.At(38, 50), c.left);
        EXPECT_EQ(shot.At(62, 50), c.right);
        EXPECT_EQ(shot.At(50, 38), c.up);
        EXPECT_EQ(shot.At(50, 62), c.down);
    }
}

TEST_F(RotatedImageTest, NothingLandsOutsideTheBox)
{
    // Centred on 50, the 200 pixel bar would reach from -50 to 150, but only the part from 20 to
    // 80 may appear.
    const CPixelImage shot = Paint(L"long_bar.png", 0);
    EXPECT_EQ(shot.At(21, 50), kRed) << "inside the box";
    EXPECT_EQ(shot.At(78, 50), kBlue);
    EXPECT_EQ(shot.At(10, 50), kWhite) << "the bar is longer than the box, yet clipped";
    EXPECT_EQ(shot.At(90, 50), kWhite);
}

TEST_F(RotatedImageTest, AMissingImageReportsFalseAndDrawsNothing)
{
    // Without a device context nothing can be drawn, so the two results depend only on whether the
    // image was found.
    EXPECT_FALSE(CRenderEngine::DrawRotatedImage(nullptr, RECT{0, 0, 10, 10}, L"no_such.png", 45));
    EXPECT_TRUE(CRenderEngine::DrawRotatedImage(nullptr, RECT{0, 0, 10, 10}, L"bar.png", 45));
    const CPixelImage shot = Paint(L"no_such.png", 45);
    EXPECT_EQ(shot.At(50, 50), kWhite);
}

}  // namespace
