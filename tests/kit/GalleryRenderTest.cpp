/*
 * Draws layouts in a GalleryWindow and judges the resulting pixels. One test compares the whole
 * gallery with a stored reference picture through two measures, the share of clearly wrong pixels
 * and the mean difference. The other turns three labels into ink masks and requires them to differ
 * from one another. Pictures are taken while the window is open, and the first test can also
 * rewrite its reference instead of comparing.
 */
#include "GalleryWindow.h"
#include "ProbeWindow.h"

#include "CPixelImage.h"
#include "controls/CRichEditUI.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace duikit;

namespace {

// Renderings may differ by anti-aliasing between font and Qt versions; a
// changed layout or a missing glyph changes far more than this.
constexpr double kMaxDifferentShare = 0.005;  // pixels off by more than kChannelTolerance
// The comparison is strict: a pixel whose worst channel is off by 40 is not counted, one off by 41
// is.
constexpr int kChannelTolerance = 40;
constexpr double kMaxMeanDifference = 1.0;  // per channel, over the whole image

int Channel(std::uint32_t argb, int shift)
{
    return static_cast<int>((argb >> shift) & 0xFF);
}

int MaxChannelDifference(std::uint32_t a, std::uint32_t b)
{
    // Takes in alpha (shift 24) as well as the colours, unlike the mean in the test below, which
    // adds up the three colour channels only.
    int worst = 0;
    for (const int shift : {0, 8, 16, 24})
        worst = std::max(worst, std::abs(Channel(a, shift) - Channel(b, shift)));
    return worst;
}

CPixelImage RenderGallery()
{
    GalleryWindow window;
    const HWND hwnd = window.Open();
    std::vector<unsigned char> rtf;
    CPaintManagerUI::LoadResource(L"agreement.rtf", rtf);
    auto* rich = static_cast<CRichEditUI*>(window.Find(L"rich_agreement"));
    // The text must be streamed in before the picture is taken, or the reference would be compared
    // with an unfilled control.
    rich->StreamIn(SF_RTF, std::string(rtf.begin(), rtf.end()));
    CPixelImage shot = CPixelImage::FromWindow(hwnd);
    DestroyWindow(hwnd);
    return shot;
}

TEST(GalleryRenderTest, MatchesTheCommittedReferenceImage)
{
    const CPixelImage shot = RenderGallery();
    const std::string reference = std::string(PICTAVO_KIT_TEST_DIR) + "/reference/gallery.png";
    // With this variable set, the new rendering replaces the reference and the test is skipped, so
    // such a run compares nothing.
    if (std::getenv("PICTAVO_UPDATE_REFERENCE")) {
        ASSERT_TRUE(shot.SavePng(reference));
        GTEST_SKIP() << "reference image written to " << reference;
    }
    const CPixelImage expected = CPixelImage::LoadPng(reference);
    ASSERT_FALSE(expected.IsEmpty()) << "missing " << reference;
    ASSERT_EQ(shot.width, expected.width);
    ASSERT_EQ(shot.height, expected.height);
    size_t different = 0;
    double total = 0;
    for (size_t i = 0; i < shot.pixels.size(); ++i) {
        const int worst = MaxChannelDifference(shot.pixels[i], expected.pixels[i]);
        if (worst > kChannelTolerance)
            ++different;
        // The sum catches faint changes spread over the image: if every colour channel were off by
        // 2, no pixel would pass the tolerance, yet the mean would be 2.0 and fail.
        for (const int shift : {0, 8, 16})
            total += std::abs(Channel(shot.pixels[i], shift) - Channel(expected.pixels[i], shift));
    }
    const double share = static_cast<double>(different) / static_cast<double>(shot.pixels.size());
    const double mean = total / (3.0 * static_cast<double>(shot.pixels.size()));
    const std::string actual = (std::filesystem::temp_directory_path() / "gallery-actual.png").string();
    if (share > kMaxDifferentShare || mean > kMaxMeanDifference)
        shot.SavePng(actual);
    EXPECT_LE(share, kMaxDifferentShare) << "see " << actual;
    EXPECT_LE(mean, kMaxMeanDifference) << "see " << actual;
}

// Ink pixels (clearly darker than the white background) within a rectangle.
std::vector<bool> InkMask(const CPixelImage& image, const RECT& rc)
{
    std::vector<bool> ink;
    for (long y = rc.top; y < rc.bottom; ++y)
        for (long x = rc.left; x < rc.right; ++x)
            ink.push_back(Channel(image.At(x, y), 8) < 160);
    return ink;
}

TEST(GalleryRenderTest, DrawsChineseWithARealFontNotPlaceholderBoxes)
{
    GalleryWindow window;
    // Three labels of 40 fill the width of 120 and share one row, which gives the masks equal
    // sizes; the pairwise loop below relies on that.
    window.layout = L"<Window size=\"120,40\"><HorizontalLayout bkcolor=\"#FFFFFFFF\">"
                    L"<Label name=\"a\" width=\"40\" text=\"简\" textcolor=\"#FF000000\"/>"
                    L"<Label name=\"b\" width=\"40\" text=\"转\" textcolor=\"#FF000000\"/>"
                    L"<Label name=\"c\" width=\"40\" text=\"换\" textcolor=\"#FF000000\"/>"
                    L"</HorizontalLayout></Window>";
    const HWND hwnd = window.Open();
    const CPixelImage shot = CPixelImage::FromWindow(hwnd);
    const auto mask = [&](const wchar_t* name) { return InkMask(shot, window.Find(name)->GetPos()); };
    const std::vector<std::vector<bool>> glyphs{mask(L"a"), mask(L"b"), mask(L"c")};
    for (const auto& glyph : glyphs)
        EXPECT_GT(std::count(glyph.begin(), glyph.end(), true), 20) << "no ink";
    // Placeholder boxes for missing glyphs all look alike; real glyphs do not.
    for (size_t i = 0; i < glyphs.size(); ++i)
        for (size_t j = i + 1; j < glyphs.size(); ++j) {
            size_t differing = 0;
            for (size_t k = 0; k < glyphs[i].size(); ++k)
                differing += glyphs[i][k] != glyphs[j][k];
            EXPECT_GT(differing, 20u) << "glyphs " << i << " and " << j << " look the same";
        }
    DestroyWindow(hwnd);
}

}  // namespace
