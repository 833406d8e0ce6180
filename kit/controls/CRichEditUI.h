#pragma once

#include "CContainerUI.h"
#include "RtfReader.h"

#include <memory>
#include <string_view>

namespace duikit {

namespace detail {
class CRichTextDocument;
}

// StreamIn formats
constexpr UINT SF_TEXT = 0x0001;        // UTF-8 text
constexpr UINT SF_RTF = 0x0002;         // RTF (see RtfReader.h)
constexpr UINT SFF_SELECTION = 0x8000;  // replace the selection, not everything

// Formatted text that wraps and scrolls vertically: the licence agreement.
// It shows text and takes no typing. Positions count characters, one for
// each paragraph break.
class CRichEditUI : public CContainerUI {
public:
    CRichEditUI();
    ~CRichEditUI() override;
    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;

    // Returns the number of characters put in, or -1 when the data is not in
    // the format given.
    long StreamIn(UINT format, std::string_view data);
    // end -1 means the end of the text; start -1 puts the caret at the end.
    void SetSel(long start, long end);
    void GetSel(long& start, long& end) const;
    long GetTextLength() const;
    CDuiString GetText() const override;
    void SetText(std::wstring_view text) override;
    void ReplaceSel(std::wstring_view text);

    void SetPos(RECT rc, bool needInvalidate = true) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) override;

private:
    long ReplaceSelection(const TRichDocument& paragraphs);
    void ApplyFont();

    std::unique_ptr<detail::CRichTextDocument> m_document;
    long m_selStart = 0;
    long m_selEnd = 0;
    int m_font = -1;
    DWORD m_textColor = 0;
};

}  // namespace duikit
