#pragma once

#include "ImageFailure.h"
#include "OutputFormat.h"

#include <string>

// The three image operations of the converter. Each runs one ImageMagick
// command and keeps nothing between calls. They may run at the same time on
// any threads once a MagickRuntime exists.
//
// Paths are narrow system text (UTF-8 here) of at most 1023 bytes, and they
// are only ever names: the engine opens the files itself and ImageMagick sees
// just the open descriptors, so no character of a name is read as syntax.
// Failures come back as false with the reason in errorText. errorText is only
// ever replaced, never appended to, and keeps what it held when there is no
// reason to report; a success may carry a decoder warning there (the picture
// decoded completely all the same).

// What an operation did besides succeeding or failing.
struct ImageReport {
    // The kind of the failure; None after a success.
    ImageFailure failure = ImageFailure::None;
    // Where the output went: the output path, or "<name> (n).<ext>" when that
    // name was taken. Empty after a failure.
    std::string outputPath;
};

// Writes input to output in `format` (whatever the output's name ends with),
// turned upright when the photo says it was taken rotated, with any
// transparency flattened onto white for JPEG and BMP. The format read is the
// one the file's content shows; a PSD is read through its merged picture.
// Nothing ever appears unless the whole file was written and reads back as that
// format, and no existing file is ever replaced (see ImageReport::outputPath).
// scratchTag, when given, names the hidden file the output is written into
// first (see StagedOutput).
bool ConvertImage(const std::string& input, const std::string& output, OutputFormat format, std::string& errorText,
                  ImageReport* report = nullptr, const std::string& scratchTag = {});

// As ConvertImage, scaled by resizePercent. Quality 100 keeps the metadata and
// lets the encoder choose its quality; any other quality is applied and the
// metadata stripped.
bool CompressImage(const std::string& input, const std::string& output, OutputFormat format, int resizePercent,
                   int quality, std::string& errorText, ImageReport* report = nullptr,
                   const std::string& scratchTag = {});

// Reads width and height as a viewer shows the picture (a photo stored
// sideways with an EXIF turn of 5 to 8 reports them swapped), from the header
// alone. They are left as they were unless the picture has exactly one frame
// with a "<width>x<height>" size.
bool GetImageSize(const std::string& input, int& width, int& height, std::string& errorText);
