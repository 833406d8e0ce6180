#pragma once

#include <string>

// The formats the converter writes, told by the output path's extension.
enum class OutputFormat { None, Png, Jpeg, Bmp };

// Png for ".png", Jpeg for ".jpg" and ".jpeg", Bmp for ".bmp" (any letter case);
// None for every other ending.
OutputFormat OutputFormatOf(const std::string& path);

// The format's name as ImageMagick spells it ("PNG", "JPEG",
// "BMP"); empty for None.
std::string FormatName(OutputFormat format);
