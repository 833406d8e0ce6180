/*
 * Loads an image file into one MagickWand on construction and answers later questions about
 * format, size, frames, EXIF and pixels from it, until the destructor releases it. QuadrantCentres
 * builds on Width, Height and Pixel, and ExpectQuadrants compares its four samples with expected
 * colours, channel by channel. Callers check IsValid first, since the queries do not test it.
 */
#include "DecodedImage.h"

#include <gtest/gtest.h>
#include <wand/MagickWand.h>

#include <cmath>
#include <cstdlib>

namespace {

int ToByte(double unit)
{
    // Rounds rather than truncates: 0.5 gives 127.5 and so 128, where a plain cast would give 127.
    return static_cast<int>(std::lround(unit * 255.0));
}

}  // namespace

DecodedImage::DecodedImage(const std::filesystem::path& path) : m_wand(NewMagickWand())
{
    m_valid = MagickReadImage(m_wand, path.c_str()) != MagickFalse;
    // Reading leaves the wand on the last frame, so it is moved back for the size and pixel
    // queries to describe the first.
    if (m_valid)
        MagickSetFirstIterator(m_wand);
}

DecodedImage::~DecodedImage()
{
    DestroyMagickWand(m_wand);
}

std::string DecodedImage::Format() const
{
    char* format = MagickGetImageFormat(m_wand);
    // A std::string must not be built from a null pointer.
    std::string text = format ? format : "";
    MagickRelinquishMemory(format);
    return text;
}

std::size_t DecodedImage::Width() const
{
    return MagickGetImageWidth(m_wand);
}

std::size_t DecodedImage::Height() const
{
    return MagickGetImageHeight(m_wand);
}

std::size_t DecodedImage::Frames() const
{
    return MagickGetNumberImages(m_wand);
}

bool DecodedImage::HasExif() const
{
    size_t length = 0;
    unsigned char* profile = MagickGetImageProfile(m_wand, "exif", &length);
    MagickRelinquishMemory(profile);
    return length > 0;
}

int DecodedImage::Orientation() const
{
    return static_cast<int>(MagickGetImageOrientation(m_wand));
}

Rgb DecodedImage::Pixel(std::size_t x, std::size_t y) const
{
    PixelWand* pixel = NewPixelWand();
    MagickGetImagePixelColor(m_wand, static_cast<ssize_t>(x), static_cast<ssize_t>(y), pixel);
    const Rgb rgb{ToByte(PixelGetRed(pixel)), ToByte(PixelGetGreen(pixel)), ToByte(PixelGetBlue(pixel))};
    DestroyPixelWand(pixel);
    return rgb;
}

Quadrants DecodedImage::QuadrantCentres() const
{
    const std::size_t w = Width();
    const std::size_t h = Height();
    // Multiplying before dividing keeps precision; 64 x 48 samples (16,12), (48,12), (16,36) and
    // (48,36).
    return {Pixel(w / 4, h / 4), Pixel(3 * w / 4, h / 4), Pixel(w / 4, 3 * h / 4), Pixel(3 * w / 4, 3 * h / 4)};
}

void ExpectQuadrants(const DecodedImage& image, const Quadrants& expected)
{
    const Quadrants actual = image.QuadrantCentres();
    const char* names[] = {"top left", "top right", "bottom left", "bottom right"};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_NEAR(actual[i].red, expected[i].red, kColourTolerance);
        EXPECT_NEAR(actual[i].green, expected[i].green, kColourTolerance);
        EXPECT_NEAR(actual[i].blue, expected[i].blue, kColourTolerance);
    }
}
