#pragma once

#include "KitTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace duikit {

// Pixels as 0xAARRGGBB, row by row: a rendered window or a decoded PNG.
struct CPixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    bool IsEmpty() const { return pixels.empty(); }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    // The window as it paints now (headless too).
    static CPixelImage FromWindow(HWND hwnd);
    static CPixelImage LoadPng(const std::string& path);
    bool SavePng(const std::string& path) const;
};

}  // namespace duikit
