#pragma once

#include "OutputFormat.h"

#include <string>

// Whether the file starts and ends the way a complete file of `format` does:
// the PNG signature and a final IEND chunk, JPEG's start and end of image, or
// "BM" with the file size the BMP header declares. A cut, empty or foreign file
// fails. Two small reads suffice, where handing the file to ImageMagick again
// would cost dozens of path look-ups per conversion.
bool IsCompleteImageFile(const std::string& path, OutputFormat format);
// The same for a file already open for reading.
bool IsCompleteImageFile(int file, OutputFormat format);
