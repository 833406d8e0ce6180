#pragma once

#include <string>
#include <string_view>
#include <vector>

// A small RTF reader for agreement texts: paragraphs, bold, font sizes, and
// the \uN and \'hh escapes (the latter in the document's \ansicpg code page).
// Tables, pictures, fonts and colours are skipped. Input larger than
// kMaxRtfBytes or nested deeper than kMaxRtfDepth is cut off there.
namespace duikit {

constexpr std::size_t kMaxRtfBytes = 16u << 20;
constexpr int kMaxRtfDepth = 128;

struct TRichRun {
    std::wstring text;
    bool bold = false;
    int sizePx = 0;  // 0: the control's own font size
};

struct TRichParagraph {
    std::vector<TRichRun> runs;
};

using TRichDocument = std::vector<TRichParagraph>;

// False (and an empty document) when the text does not start with "{\rtf".
bool ReadRtf(std::string_view rtf, TRichDocument& document);
// One paragraph per line (LF or CR LF).
TRichDocument PlainTextDocument(std::wstring_view text);

}  // namespace duikit
