/*
 * Keeps the text of a rich edit in a QTextDocument, edited by position and painted with a scroll
 * offset. Replace turns paragraphs into text blocks and their runs into formatted text.
 * HeightForWidth and Paint both set the text width, so the layout follows whichever ran last.
 */
#include "CRichTextDocument.h"

#include "QtConvert.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextCursor>

#include <algorithm>

namespace duikit::detail {

namespace {

QTextCharFormat FormatOf(const TRichRun& run)
{
    QTextCharFormat format;
    format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
    // Without a positive size the run keeps the document's default font size.
    if (run.sizePx > 0)
        format.setProperty(QTextFormat::FontPixelSize, run.sizePx);
    return format;
}

}  // namespace

CRichTextDocument::CRichTextDocument()
{
    m_document.setDocumentMargin(0);
}

long CRichTextDocument::Length() const
{
    // Qt counts the final block's separator as well, so an empty document has a count of 1 and
    // length 0.
    return std::max(0, m_document.characterCount() - 1);
}

long CRichTextDocument::Clamp(long position) const
{
    return std::clamp(position, 0L, Length());
}

long CRichTextDocument::Replace(long start, long end, const TRichDocument& paragraphs)
{
    QTextCursor cursor(&m_document);
    cursor.setPosition(static_cast<int>(Clamp(start)));
    cursor.setPosition(static_cast<int>(Clamp(end)), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // Removing the selection leaves the cursor at its lower end, even when start is above end.
    // Inserting "ab" and "c" as two paragraphs then returns 4, the break included.
    const int from = cursor.position();
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            cursor.insertBlock();
        for (const TRichRun& run : paragraphs[i].runs)
            cursor.insertText(ToQString(run.text), FormatOf(run));
    }
    return cursor.position() - from;
}

std::wstring CRichTextDocument::PlainText() const
{
    return ToWide(m_document.toPlainText());
}

int CRichTextDocument::HeightForWidth(int width)
{
    // Qt takes a negative text width as no limit, hence at least 1.
    m_document.setTextWidth(std::max(1, width));
    return static_cast<int>(m_document.size().height() + 0.5);
}

void CRichTextDocument::Paint(QPainter& painter, const QRect& box, int scroll, const QColor& color)
{
    m_document.setTextWidth(std::max(1, box.width()));
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.translate(box.left(), box.top() - scroll);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, color);
    // The clip is in document coordinates, after the translation.
    context.clip = QRectF(0, scroll, box.width(), box.height());
    m_document.documentLayout()->draw(&painter, context);
    painter.restore();
}

}  // namespace duikit::detail
