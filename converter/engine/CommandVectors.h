#pragma once

#include "MagickArguments.h"

#include <string>

// The argument vectors the engine hands to ImageMagick. "-auto-orient" comes
// right after the input in every convert vector: a photo taken rotated carries
// the turn in its metadata, which compression strips, so the pixels themselves
// must be turned upright. Formats without transparency (JPEG, BMP as written
// here) get `flatten`: transparent parts become white, as on a page, where the
// encoder would otherwise keep whatever colour hides under them (often black).

// Morphix <input> -auto-orient [-background white -alpha remove] <output>
MagickArguments ConvertVector(const std::string& input, const std::string& output, bool flatten);

// Quality 100: convert <input> -auto-orient -resize <p>% [flatten] <output>
// otherwise:   convert -resize <p>% -strip -quality <q> <input> -auto-orient [flatten] <output>
MagickArguments CompressVector(const std::string& input, const std::string& output, int resizePercent, int quality,
                               bool flatten);

// identify -ping -format "%wx%h %[orientation]\n" <input>: the size and the
// turn a viewer applies come from the header alone; one line per frame.
MagickArguments SizeVector(const std::string& input);
