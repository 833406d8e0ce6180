/*
 * Turns RTF or plain text into paragraphs of runs that share boldness and size. Run walks the
 * input once and sends each piece to a handler: braces push and pop the formatting state, control
 * words change it, and characters are gathered as bytes, decoded and appended to the current run.
 * Gathered bytes must be flushed before the state changes, so that text gets the formatting in
 * force where it stood. Damaged or oversized input ends the walk early and keeps what was read so
 * far.
 */
#include "RtfReader.h"

#include <iconv.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace duikit {

namespace {

struct CharState {
    bool bold = false;
    int halfPoints = 0;
    int unicodeSkip = 1;
    bool skipGroup = false;
};

bool IsIgnoredDestination(std::string_view word)
{
    static constexpr std::string_view kIgnored[] = {
        "fonttbl",
        "colortbl",
        "stylesheet",
        "info",
        "pict",
        "header",
        "footer",
        "headerl",
        "headerr",
        "footerl",
        "footerr",
        "object",
        "fldinst",
        "listtable",
        "rsidtbl",
        "generator",
        "themedata",
        "latentstyles",
        "datastore",
        "xmlnstbl",
        "listoverridetable",
        "colorschememapping",
    };
    for (std::string_view ignored : kIgnored)
        if (word == ignored)
            return true;
    return false;
}

// Bytes of the document's code page to wide text; Latin-1 when the code page
// is unknown to the system.
std::wstring DecodeCodePage(const std::string& bytes, int codePage)
{
    const std::string name = codePage == 65001 ? "UTF-8" : "CP" + std::to_string(codePage);
    iconv_t converter = iconv_open("WCHAR_T", name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::wstring(bytes.begin(), bytes.end());
    // One wide character per input byte is the room allowed; the unused tail is cut off below. Two
    // double-byte characters fill 2 of 4 places.
    std::wstring out(bytes.size(), L'\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* target = reinterpret_cast<char*>(out.data());
    size_t outLeft = out.size() * sizeof(wchar_t);
    // iconv stops at a byte it cannot convert, leaving the pointers there; the loop writes a
    // replacement, steps over that one byte and resumes.
    while (inLeft > 0 && iconv(converter, &in, &inLeft, &target, &outLeft) == static_cast<size_t>(-1)) {
        if (outLeft < sizeof(wchar_t))
            break;
        *reinterpret_cast<wchar_t*>(target) = L'\uFFFD';  // a byte the code page cannot read
        target += sizeof(wchar_t);
        outLeft -= sizeof(wchar_t);
        ++in;
        --inLeft;
    }
    iconv_close(converter);
    out.resize(out.size() - outLeft / sizeof(wchar_t));
    return out;
}

class RtfParser {
public:
    // Holds a view, not a copy, so the input must outlive the parser.
    explicit RtfParser(std::string_view rtf) : m_rtf(rtf.substr(0, kMaxRtfBytes)) {}
    TRichDocument Run();

private:
    void ReadControlWord();
    void ControlWord(std::string_view word, bool hasParam, int param);
    void ControlSymbol(char symbol);
    void Text(std::wstring_view text);
    void Byte(char byte);
    void FlushBytes();
    void Unicode(int value);
    void EndParagraph();
    bool Skipping();

    std::string_view m_rtf;
    size_t m_pos = 0;
    // The base entry is never popped, so back() is valid throughout.
    std::vector<CharState> m_stack{CharState{}};
    TRichDocument m_document;
    TRichParagraph m_paragraph;
    // Undecoded bytes; adjacent \'hh escapes collect here so that a multi-byte character is
    // decoded whole.
    std::string m_bytes;
    int m_codePage = 1252;
    int m_pendingSkip = 0;
    char16_t m_highSurrogate = 0;
    bool m_nextIsDestination = false;
};

// Uses up one pending item with each call that returns true, so call it once per byte, word or
// symbol.
bool RtfParser::Skipping()
{
    if (m_pendingSkip == 0)
        return false;
    --m_pendingSkip;
    return true;
}

void RtfParser::FlushBytes()
{
    if (m_bytes.empty())
        return;
    const std::string bytes = std::move(m_bytes);
    m_bytes.clear();
    Text(DecodeCodePage(bytes, m_codePage));
}

void RtfParser::Byte(char byte)
{
    if (m_stack.back().skipGroup || Skipping())
        return;
    m_bytes.push_back(byte);
}

void RtfParser::Text(std::wstring_view text)
{
    if (text.empty() || m_stack.back().skipGroup)
        return;
    const CharState& state = m_stack.back();
    // \fs24 is 12 points, giving 24 * 2 / 3 = 16 pixels; 0 stays 0, the control's own size.
    const int sizePx = state.halfPoints * 2 / 3;  // half points at 96 dots per inch
    if (m_paragraph.runs.empty() || m_paragraph.runs.back().bold != state.bold ||
        m_paragraph.runs.back().sizePx != sizePx)
        m_paragraph.runs.push_back(TRichRun{{}, state.bold, sizePx});
    m_paragraph.runs.back().text += text;
}

void RtfParser::Unicode(int value)
{
    // RTF writes the unit as a signed 16-bit number, so -10179 becomes 0xD83D.
    const auto unit = static_cast<char16_t>(value < 0 ? value + 65536 : value);
    m_pendingSkip = m_stack.back().unicodeSkip;
    if (unit >= 0xD800 && unit < 0xDC00) {
        m_highSurrogate = unit;
        return;
    }
    if (unit >= 0xDC00 && unit < 0xE000) {
        // Joins the halves into one code point: 0xD83D then 0xDE00 gives 0x10000 + 0xF400 + 0x200
        // = 0x1F600. A low half with no high half before it is dropped.
        if (m_highSurrogate)
            Text(std::wstring(1, static_cast<wchar_t>(0x10000 + ((m_highSurrogate - 0xD800) << 10) + (unit - 0xDC00))));
        m_highSurrogate = 0;
        return;
    }
    m_highSurrogate = 0;
    Text(std::wstring(1, static_cast<wchar_t>(unit)));
}

void RtfParser::EndParagraph()
{
    m_document.push_back(std::move(m_paragraph));
    m_paragraph = {};
}

void RtfParser::ControlWord(std::string_view word, bool hasParam, int param)
{
    CharState& state = m_stack.back();
    // After \* the next word marks its group as skipped, whatever the word is. Nested groups copy
    // the flag, and the closing brace ends it.
    if (m_nextIsDestination || IsIgnoredDestination(word)) {
        state.skipGroup = true;
        m_nextIsDestination = false;
        return;
    }
    if (state.skipGroup)
        return;
    if (word == "u")
        return Unicode(param);
    if (Skipping())
        return;
    if (word == "par" || word == "line")
        EndParagraph();
    else if (word == "b")
        state.bold = !hasParam || param != 0;
    else if (word == "fs")
        state.halfPoints = param;
    else if (word == "plain")
        state.bold = false, state.halfPoints = 0;
    else if (word == "uc")
        state.unicodeSkip = param;
    else if (word == "ansicpg")
        m_codePage = param;
    else if (word == "tab")
        Text(L"\t");
    else if (word == "emdash")
        Text(L"\u2014");
    else if (word == "endash")
        Text(L"\u2013");
    else if (word == "bullet")
        Text(L"\u2022");
    else if (word == "lquote")
        Text(L"\u2018");
    else if (word == "rquote")
        Text(L"\u2019");
    else if (word == "ldblquote")
        Text(L"\u201C");
    else if (word == "rdblquote")
        Text(L"\u201D");
}

void RtfParser::ControlSymbol(char symbol)
{
    if (symbol == '*') {
        m_nextIsDestination = true;
        return;
    }
    if (m_stack.back().skipGroup || Skipping())
        return;
    if (symbol == '\\' || symbol == '{' || symbol == '}')
        Text(std::wstring(1, static_cast<wchar_t>(symbol)));
    else if (symbol == '~')
        Text(L"\u00A0");
    else if (symbol == '_')
        Text(L"\u2011");
    else if (symbol == '\n' || symbol == '\r')
        EndParagraph();
}

void RtfParser::ReadControlWord()
{
    // Reads past the end yield '\0', which stops the letter and digit loops.
    const auto at = [this](size_t i) { return i < m_rtf.size() ? m_rtf[i] : '\0'; };
    const size_t start = m_pos;
    while (std::isalpha(static_cast<unsigned char>(at(m_pos))))
        ++m_pos;
    const std::string_view word = m_rtf.substr(start, m_pos - start);
    const bool negative = at(m_pos) == '-';
    if (negative)
        ++m_pos;
    const size_t digits = m_pos;
    long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(at(m_pos))); ++m_pos)
        if (value < 100000000)
            value = value * 10 + (at(m_pos) - '0');
    const bool hasParam = m_pos > digits;
    if (at(m_pos) == ' ')
        ++m_pos;  // the delimiter belongs to the word
    ControlWord(word, hasParam, static_cast<int>(negative ? -value : value));
}

TRichDocument RtfParser::Run()
{
    while (m_pos < m_rtf.size()) {
        const char c = m_rtf[m_pos++];
        // A \'hh escape is the one thing that does not flush, so a run of them stays together.
        if (c != '\\' || m_pos >= m_rtf.size() || m_rtf[m_pos] != '\'')
            FlushBytes();
        if (c == '{') {
            if (m_stack.size() >= static_cast<size_t>(kMaxRtfDepth))
                break;
            m_stack.push_back(m_stack.back());
            // A brace ends the fallback text, so the skip count does not carry into or out of a
            // group.
            m_pendingSkip = 0;
        } else if (c == '}') {
            if (m_stack.size() <= 1)
                break;
            m_stack.pop_back();
            m_pendingSkip = 0;
        } else if (c == '\\') {
            if (m_pos >= m_rtf.size())
                break;
            const char next = m_rtf[m_pos];
            if (std::isalpha(static_cast<unsigned char>(next))) {
                ReadControlWord();
            } else if (next == '\'' && m_pos + 2 < m_rtf.size()) {
                const std::string hex(m_rtf.substr(m_pos + 1, 2));
                // Passes the apostrophe and both digits; \'e9 adds byte 0xE9, which is é in code
                // page 1252.
                m_pos += 3;
                Byte(static_cast<char>(std::strtol(hex.c_str(), nullptr, 16)));
            } else {
                ++m_pos;
                ControlSymbol(next);
            }
        } else if (c != '\r' && c != '\n') {
            Byte(c);
        }
    }
    FlushBytes();
    // A closing \par has already stored the last paragraph, so no empty one is added after it.
    if (!m_paragraph.runs.empty())
        EndParagraph();
    return std::move(m_document);
}

}  // namespace

bool ReadRtf(std::string_view rtf, TRichDocument& document)
{
    // Cleared first so that a failed call does not leave old content behind.
    document.clear();
    if (rtf.substr(0, 5) != "{\\rtf")
        return false;
    document = RtfParser(rtf).Run();
    return true;
}

TRichDocument PlainTextDocument(std::wstring_view text)
{
    TRichDocument document;
    size_t start = 0;
    // The <= lets empty text give one empty paragraph, and "a\n" give two, the second empty.
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring_view::npos)
            end = text.size();
        std::wstring_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r')
            line.remove_suffix(1);
        TRichParagraph paragraph;
        if (!line.empty())
            paragraph.runs.push_back(TRichRun{std::wstring(line)});
        document.push_back(std::move(paragraph));
        if (end == text.size())
            break;
        start = end + 1;
    }
    return document;
}

}  // namespace duikit
