#pragma once

#include <cstddef>
#include <string>

// Standard alphabet, "=" padding, no line breaks.
std::string Base64Encode(const unsigned char* bytes, size_t length);

// The lenient decoder of stored keys and sign-in data: characters outside the
// alphabet are skipped, a lone "=" right after the first character of a group
// makes the whole result empty, decoding stops at a zero byte, and a trailing
// incomplete group emits nothing more.
std::string Base64Decode(const char* text, size_t length);
