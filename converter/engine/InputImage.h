#pragma once

#include "ImageFailure.h"

#include <string>

// The file an operation reads, opened by the engine itself. ImageMagick gets
// the open file's descriptor path with the format spelled out ("JPEG:/proc/
// self/fd/7"), never the user's name: a name is data, and ImageMagick would
// read "[1]", "%d", "*" or a "png:" start in it as instructions (another
// frame, another file, a file list). The format comes from the first bytes,
// so a file that is not a PNG, JPEG, BMP, PSD or HEIC picture never reaches a
// decoder, whatever its name says.
class InputImage {
public:
    explicit InputImage(std::string path);
    ~InputImage();
    InputImage(const InputImage&) = delete;
    InputImage& operator=(const InputImage&) = delete;

    // Opens the file and recognises its format; false with a reason and its
    // kind when it is not a readable regular file or not a known picture.
    bool Open(std::string& reason, ImageFailure& failure);

    // The name to hand to ImageMagick once Open succeeded. A PSD is read
    // through its first image, the merged picture; its layers follow it.
    std::string MagickName() const;
    // The descriptor path inside MagickName, for turning ImageMagick's
    // reasons back into the user's name.
    std::string DescriptorPath() const;

private:
    std::string m_path;
    int m_file = -1;
    const char* m_format = nullptr;
};
