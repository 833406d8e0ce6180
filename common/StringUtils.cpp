#include "StringUtils.h"

#include "TextEncoding.h"

std::string WideToAnsi(const std::wstring& text)
{
    return platform::WideToUtf8(text);
}

std::wstring AnsiToWide(const std::string& text)
{
    return platform::Utf8ToWide(text);
}

// ANSI and UTF-8 are the same encoding here; the round trip through wide text
// still replaces invalid bytes, as a real code-page conversion would.
std::string Utf8ToAnsi(const std::string& text)
{
    return platform::WideToUtf8(platform::Utf8ToWide(text));
}

std::string AnsiToUtf8(const std::string& text)
{
    return Utf8ToAnsi(text);
}

int SplitString(const std::string& text, const std::string& delimiter, std::vector<std::string>& pieces)
{
    if (text.empty() || delimiter.empty())
        return 0;

    int added = 0;
    auto addPiece = [&](size_t begin, size_t end) {
        if (end > begin) {
            pieces.push_back(text.substr(begin, end - begin));
            ++added;
        }
    };
    size_t start = 0;
    for (size_t match = text.find(delimiter); match != std::string::npos; match = text.find(delimiter, start)) {
        addPiece(start, match);
        // Skipping the whole delimiter keeps the tail of a multi-character
        // delimiter out of the next piece.
        start = match + delimiter.size();
    }
    addPiece(start, text.size());
    return added;
}

namespace {

template <typename String>
void ReplaceAllIn(String& text, const String& search, const String& replacement)
{
    if (search.empty())
        return;
    for (size_t pos = text.find(search); pos != String::npos; pos = text.find(search, pos)) {
        text.replace(pos, search.size(), replacement);
        pos += replacement.size();
    }
}

}  // namespace

void ReplaceAll(std::string& text, const std::string& search, const std::string& replacement)
{
    ReplaceAllIn(text, search, replacement);
}

void ReplaceAll(std::wstring& text, const std::wstring& search, const std::wstring& replacement)
{
    ReplaceAllIn(text, search, replacement);
}
