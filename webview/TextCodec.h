#pragma once

#include <string>

// Kit texts are wide (one code point per wchar_t); the protocol speaks UTF-8.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const wchar_t* text);
