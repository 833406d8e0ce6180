/*
 * Converts strings, rectangles, colours and device contexts between the kit's types and Qt's.
 */
#pragma once

#include "KitTypes.h"

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QString>

#include <string_view>

namespace duikit::detail {

inline QString ToQString(std::wstring_view text)
{
    return QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::wstring ToWide(const QString& text)
{
    return text.toStdWString();
}
// RECT excludes its right and bottom edges while QRect includes them: left 0 and right 10 become 0
// to 9, still 10 wide.
inline QRect ToQRect(const RECT& rc)
{
    return QRect(QPoint(rc.left, rc.top), QPoint(rc.right - 1, rc.bottom - 1));
}
inline RECT ToRect(const QRect& rc)
{
    return RECT{rc.left(), rc.top(), rc.right() + 1, rc.bottom() + 1};
}
// The top byte is alpha and is kept.
inline QColor ToQColor(DWORD argb)
{
    return QColor::fromRgba(argb);
}
// A device context is the painter of the paint in progress.
inline QPainter* ToPainter(HDC hDC)
{
    return reinterpret_cast<QPainter*>(hDC);
}
inline HDC ToHdc(QPainter* painter)
{
    return reinterpret_cast<HDC>(painter);
}

}  // namespace duikit::detail
