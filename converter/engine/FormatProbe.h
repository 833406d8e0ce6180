#pragma once

#include <string>

// The format ImageMagick recognises in the file's content ("PNG", "JPEG",
// "BMP", ...), read from its header only; empty when it cannot be read.
std::string PingImageFormat(const std::string& path);
