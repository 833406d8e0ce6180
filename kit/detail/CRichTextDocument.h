#pragma once

#include "RtfReader.h"

#include <QColor>
#include <QTextDocument>

#include <string>

class QPainter;

namespace duikit::detail {

// The text of a rich edit, laid out by Qt. Positions count characters with
// one for each paragraph break.
class CRichTextDocument {
public:
    CRichTextDocument();
    void SetDefaultFont(const QFont& font) { m_document.setDefaultFont(font); }
    // Replaces [start, end) with the paragraphs; returns the length inserted.
    long Replace(long start, long end, const TRichDocument& paragraphs);
    long Length() const;
    std::wstring PlainText() const;
    int HeightForWidth(int width);
    void Paint(QPainter& painter, const QRect& box, int scroll, const QColor& color);

private:
    long Clamp(long position) const;

    QTextDocument m_document;
};

}  // namespace duikit::detail
