#pragma once

#include <string>

// The three image operations of the converter. Each runs one ImageMagick
// command, as a shell user would type it, and keeps nothing between calls.
// They may run at the same time on any threads once a MagickRuntime exists.
//
// Paths are narrow system text (UTF-8 here) of at most 1023 bytes; a PSD input
// may end with the frame selector "[0]". Failures come back as false with the
// reason in errorText. errorText is only ever replaced, never appended to, and
// keeps what it held when there is no reason to report; a success may still
// carry a warning there.

// Writes input in the format that output's extension names (png, jpg, jpeg or
// bmp), turned upright when the photo says it was taken rotated. Nothing ever
// appears at output unless the whole file was written and reads back as that
// format; on failure a file already at output (even input itself) is untouched.
bool ConvertImage(const std::string& input, const std::string& output, std::string& errorText);

// As ConvertImage, scaled by resizePercent. Quality 100 keeps the metadata and
// lets the encoder choose its quality; any other quality is applied and the
// metadata stripped.
bool CompressImage(const std::string& input, const std::string& output, int resizePercent, int quality,
                   std::string& errorText);

// Reads width and height from the image's header. They are left as they were
// unless the size text is exactly one "<width>x<height>" (an image with two
// frames reports its size twice and changes nothing, yet succeeds).
bool GetImageSize(const std::string& input, int& width, int& height, std::string& errorText);
