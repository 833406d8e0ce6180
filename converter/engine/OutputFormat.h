#pragma once

#include <cstdint>
#include <string>

// The formats the converter writes. A row's choice travels as one of these
// through the item, the engine request and the engine; the output file's
// ending is made from it, never read back into it.
enum class OutputFormat : std::int32_t { None, Png, Jpeg, Bmp };

// The ending the converter gives a file of the format ("png", "jpg", "bmp"),
// also the name the drop-downs show; empty for None and any other value.
std::wstring ExtensionFor(OutputFormat format);

// The format's name as ImageMagick spells it ("PNG", "JPEG",
// "BMP"); empty for None and any other value.
std::string FormatName(OutputFormat format);
