#pragma once

#include "MagickArguments.h"

#include <string>

// The argument vectors the engine hands to ImageMagick. "-auto-orient" comes
// right after the input in every convert vector: a photo taken rotated carries
// the turn in its metadata, which compression strips, so the pixels themselves
// must be turned upright.

// Morphix <input> -auto-orient <output>
MagickArguments ConvertVector(const std::string& input, const std::string& output);

// Quality 100: convert <input> -auto-orient -resize <p>% <output>
// otherwise:   convert -resize <p>% -strip -quality <q> <input> -auto-orient <output>
MagickArguments CompressVector(const std::string& input, const std::string& output, int resizePercent, int quality);

// identify -ping -format %wx%h <input>: the size comes from the header alone.
MagickArguments SizeVector(const std::string& input);
