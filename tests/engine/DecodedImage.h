#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The four quadrant colours of the fixtures, top left to bottom right.
using Quadrants = std::array<Rgb, 4>;
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kLime{0, 255, 0};
inline constexpr Rgb kBlue{0, 0, 255};
inline constexpr Rgb kYellow{255, 255, 0};
inline constexpr Quadrants kStoredQuadrants{kRed, kLime, kBlue, kYellow};
// The same picture turned 90 degrees clockwise, as EXIF orientation 6 asks.
inline constexpr Quadrants kTurnedQuadrants{kBlue, kRed, kYellow, kLime};

struct _MagickWand;  // ImageMagick's MagickWand

// An image file read back completely, as an independent check of what the
// engine wrote.
class DecodedImage {
public:
    explicit DecodedImage(const std::filesystem::path& path);
    ~DecodedImage();
    DecodedImage(const DecodedImage&) = delete;
    DecodedImage& operator=(const DecodedImage&) = delete;

    bool IsValid() const { return m_valid; }
    std::string Format() const;
    std::size_t Width() const;
    std::size_t Height() const;
    std::size_t Frames() const;
    bool HasExif() const;
    // ImageMagick's orientation: 0 undefined, 1 top-left (upright), ...
    int Orientation() const;
    // 8-bit values of the first frame.
    Rgb Pixel(std::size_t x, std::size_t y) const;
    // The pixels in the middle of each quadrant, top left to bottom right.
    Quadrants QuadrantCentres() const;

private:
    _MagickWand* m_wand;
    bool m_valid = false;
};

// JPEG and HEIC are lossy and subsample colour; in the middle of a plain
// quadrant they stay well within this of the true 8-bit value, while the
// quadrant colours differ from each other by 255 in at least one channel.
inline constexpr int kColourTolerance = 48;

// Fails the calling test when a quadrant is off by more than the tolerance.
void ExpectQuadrants(const DecodedImage& image, const Quadrants& expected);
