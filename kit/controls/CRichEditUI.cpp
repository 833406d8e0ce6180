/*
 * Shows formatted text by pairing a document object with a selection of two character positions.
 * StreamIn, SetText and ReplaceSel turn their input into paragraphs and end in ReplaceSelection,
 * so the selection decides what is overwritten; replacing the whole text means selecting it all
 * first. SetPos measures the wrapped height for the scroll range, and DoPaint draws the document
 * at the scroll position. Both apply the font beforehand.
 */
#include "CRichEditUI.h"

#include "AttributeParsing.h"
#include "CPaintManagerUI.h"
#include "KitGeometry.h"
#include "detail/CFontTable.h"
#include "detail/CRichTextDocument.h"
#include "detail/QtConvert.h"

#include <algorithm>

namespace duikit {

CRichEditUI::CRichEditUI() : m_document(std::make_unique<detail::CRichTextDocument>())
{
    EnableScrollBar(true);
}

CRichEditUI::~CRichEditUI() = default;

const wchar_t* CRichEditUI::GetClass() const
{
    return L"RichEdit";
}

void* CRichEditUI::GetInterface(std::wstring_view name)
{
    return name == L"RichEdit" ? this : CContainerUI::GetInterface(name);
}

long CRichEditUI::ReplaceSelection(const TRichDocument& paragraphs)
{
    const long inserted = m_document->Replace(m_selStart, m_selEnd, paragraphs);
    // The caret ends after the new text: replacing 3 to 8 with 4 characters leaves both positions
    // at 7. The smaller end counts because SetSel does not order the two.
    m_selStart = m_selEnd = std::min(m_selStart, m_selEnd) + inserted;
    NeedUpdate();
    Invalidate();
    return inserted;
}

long CRichEditUI::StreamIn(UINT format, std::string_view data)
{
    TRichDocument paragraphs;
    if (format & SF_RTF) {
        // Parsing comes before the selection is touched, so RTF that cannot be read leaves text
        // and selection as they were.
        if (!ReadRtf(data, paragraphs))
            return -1;
    } else {
        paragraphs =
            PlainTextDocument(detail::ToWide(QString::fromUtf8(data.data(), static_cast<qsizetype>(data.size()))));
    }
    if (!(format & SFF_SELECTION))
        SetSel(0, -1);
    return ReplaceSelection(paragraphs);
}

void CRichEditUI::SetSel(long start, long end)
{
    const long length = GetTextLength();
    if (start < 0) {
        m_selStart = m_selEnd = length;
        return;
    }
    m_selStart = std::clamp(start, 0L, length);
    m_selEnd = end < 0 ? length : std::clamp(end, 0L, length);
}

void CRichEditUI::GetSel(long& start, long& end) const
{
    start = m_selStart;
    end = m_selEnd;
}

long CRichEditUI::GetTextLength() const
{
    return m_document->Length();
}

CDuiString CRichEditUI::GetText() const
{
    return m_document->PlainText();
}

void CRichEditUI::SetText(std::wstring_view text)
{
    SetSel(0, -1);
    ReplaceSel(text);
}

void CRichEditUI::ReplaceSel(std::wstring_view text)
{
    ReplaceSelection(PlainTextDocument(text));
}

void CRichEditUI::ApplyFont()
{
    // Without a manager there is no font table to ask, so the document keeps the font it has.
    if (m_pManager)
        m_document->SetDefaultFont(m_pManager->GetFontTable().Get(m_font));
}

void CRichEditUI::SetPos(RECT rc, bool needInvalidate)
{
    CControlUI::SetPos(rc, needInvalidate);
    ApplyFont();
    const RECT box = DeflateRect(m_rcItem, m_rcInset);
    // The scroll bar's width is taken off here and in DoPaint alike, so that lines wrap the same
    // when measured and when painted.
    const int height = m_document->HeightForWidth(static_cast<int>(RectWidth(box) - kScrollBarWidth));
    UpdateScrollRange(height, RectHeight(box));
}

void CRichEditUI::SetAttribute(std::wstring_view name, std::wstring_view value)
{
    if (name == L"font")
        m_font = static_cast<int>(ParseInt(value));
    else if (name == L"textcolor")
        m_textColor = ParseColor(value);
    else if (name == L"readonly" || name == L"multiline")
        return;  // it always is both
    else
        CContainerUI::SetAttribute(name, value);
}

bool CRichEditUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl)
{
    if (!CControlUI::DoPaint(hDC, rcPaint, stopControl))
        return false;
    RECT box = DeflateRect(m_rcItem, m_rcInset);
    box.right -= kScrollBarWidth;
    // A text colour of 0 counts as unset: the manager's default is used, or opaque black without a
    // manager.
    const DWORD color = m_textColor ? m_textColor : m_pManager ? m_pManager->GetDefaultFontColor() : 0xFF000000;
    ApplyFont();
    m_document->Paint(*detail::ToPainter(hDC), detail::ToQRect(box), static_cast<int>(m_scrollPos),
                      detail::ToQColor(color));
    PaintScrollBar(hDC);
    return true;
}

}  // namespace duikit
