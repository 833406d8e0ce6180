#pragma once

#include <cstdint>
#include <string>

// "png", "jpg" or "bmp" for output types 0, 1 and 2; empty for any other.
std::wstring ExtensionForOutputType(std::int32_t outputType);

// "<folder>/<base name of input>.<extension>", for example /home/ann/Pictavo/photo.jpg
// for /media/card/photo.png and output type 1. The base name is the file name
// up to its last dot. Nothing is cut: the engine refuses a path too long for
// it rather than writing a file of another name.
std::wstring BuildOutputPath(const std::wstring& outputFolder, const std::wstring& inputPath, std::int32_t outputType);
