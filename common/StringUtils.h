#pragma once

#include <string>
#include <vector>

// Text conversions and small string helpers. The system's narrow ("ANSI") text
// is UTF-8 here, so converting to it never loses a character; bytes that are
// not valid UTF-8 become U+FFFD.

std::string WideToAnsi(const std::wstring& text);
std::wstring AnsiToWide(const std::string& text);
std::string Utf8ToAnsi(const std::string& text);
std::string AnsiToUtf8(const std::string& text);

// Appends the non-empty pieces of text between delimiters to pieces and
// returns how many were added; empty text or delimiter adds nothing.
int SplitString(const std::string& text, const std::string& delimiter, std::vector<std::string>& pieces);

// Replaces every occurrence of search, continuing after each inserted
// replacement, so a replacement that contains search cannot loop forever.
// An empty search changes nothing.
void ReplaceAll(std::string& text, const std::string& search, const std::string& replacement);
void ReplaceAll(std::wstring& text, const std::wstring& search, const std::wstring& replacement);
