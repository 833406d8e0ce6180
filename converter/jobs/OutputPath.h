#pragma once

#include "OutputFormat.h"

#include <string>

// "<folder>/<base name of input>.<extension of format>", for example
// /home/ann/Pictavo/photo.jpg for /media/card/photo.png and Jpeg. The base
// name is the file name up to its last dot. Nothing is cut: the engine refuses
// a path too long for it rather than writing a file of another name.
std::wstring BuildOutputPath(const std::wstring& outputFolder, const std::wstring& inputPath, OutputFormat format);
