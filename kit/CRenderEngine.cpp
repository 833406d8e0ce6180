/*
 * Turns the kit's drawing calls into QPainter operations on the painter behind an HDC. Calls that
 * change pen, clip, opacity or transform do so between save and restore, so the caller's painter
 * state survives. Fills go through DrawColor or a path, text through shared flag helpers so that
 * measuring and drawing wrap alike, and described images through the nine-slice helper. Image
 * functions report whether the image loaded, even when there is nothing to paint.
 */
#include "CRenderEngine.h"

#include "CPaintManagerUI.h"
#include "KitConstants.h"
#include "KitGeometry.h"
#include "detail/CFontTable.h"
#include "detail/CImageCache.h"
#include "detail/CImageDrawInfo.h"
#include "detail/QtConvert.h"
#include "detail/TextElide.h"

#include <QFontMetrics>
#include <QPainterPath>

namespace duikit {

namespace {

using detail::ToPainter;
using detail::ToQColor;
using detail::ToQRect;
using detail::ToQString;

int AlignmentFlags(UINT style)
{
    int flags = 0;
    flags |= (style & DT_CENTER) ? Qt::AlignHCenter : (style & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    flags |= (style & DT_VCENTER) ? Qt::AlignVCenter : (style & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    return flags;
}

// DT_SINGLELINE wins over DT_WORDBREAK. With neither, lines break only at line breaks in the text
// itself.
int LayoutFlags(UINT style)
{
    if (style & DT_SINGLELINE)
        return Qt::TextSingleLine;
    return (style & DT_WORDBREAK) ? Qt::TextWordWrap : 0;
}

const QFont& FontOf(CPaintManagerUI* manager, int iFont)
{
    // Serves calls without a manager; being static, it keeps the returned reference valid after
    // the call.
    static const detail::CFontTable fallback;
    return manager ? manager->GetFontTable().Get(iFont) : fallback.Get(iFont);
}

void MeasureText(const QFont& font, RECT& rc, const QString& text, UINT style)
{
    const QFontMetrics metrics(font);
    // The box is at least 1 by 1, so an empty rc still gives the layout a positive width to wrap
    // in.
    const QRect box(rc.left, rc.top, std::max(1L, RectWidth(rc)), std::max(1L, RectHeight(rc)));
    const QRect extent = metrics.boundingRect(box, Qt::AlignLeft | Qt::AlignTop | LayoutFlags(style), text);
    rc.right = rc.left + extent.width();
    // Empty text has no extent of its own, so it gets the height of one font line and a caller
    // sizing by text doesn't collapse.
    rc.bottom = rc.top + (text.isEmpty() ? metrics.height() : extent.height());
}

// Nine-slice drawing: corners keep their size, edges and centre stretch.
void DrawSliced(QPainter& p, const QImage& image, const QRect& dest, const QRect& source, const RECT& c, bool hole)
{
    // Four cut positions per axis bound three columns and three rows. QRect::right() is the last
    // pixel inside, hence the + 1. With dest starting at 10, 100 wide, and corners 5 and 7, dx is
    // 10, 15, 103, 110: columns of 5, 88 and 7 pixels.
    const int dx[4] = {dest.left(), dest.left() + int(c.left), dest.right() + 1 - int(c.right), dest.right() + 1};
    const int dy[4] = {dest.top(), dest.top() + int(c.top), dest.bottom() + 1 - int(c.bottom), dest.bottom() + 1};
    const int sx[4] = {source.left(), source.left() + int(c.left), source.right() + 1 - int(c.right),
                       source.right() + 1};
    const int sy[4] = {source.top(), source.top() + int(c.top), source.bottom() + 1 - int(c.bottom),
                       source.bottom() + 1};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            if (hole && row == 1 && col == 1)
                continue;
            // A QRect built from two points includes both, so the far edge is one less than the
            // next cut. A zero-width column gets right = left - 1, which is invalid and skipped
            // below; with all corners 0 only the centre cell remains and the whole source is
            // stretched.
            const QRect to(QPoint(dx[col], dy[row]), QPoint(dx[col + 1] - 1, dy[row + 1] - 1));
            const QRect from(QPoint(sx[col], sy[row]), QPoint(sx[col + 1] - 1, sy[row + 1] - 1));
            if (to.isValid() && from.isValid())
                p.drawImage(to, image, from);
        }
}

}  // namespace

void CRenderEngine::DrawColor(HDC hDC, const RECT& rc, DWORD argb)
{
    if (!hDC || (argb >> 24) == 0 || IsRectEmpty(rc))
        return;
    ToPainter(hDC)->fillRect(ToQRect(rc), ToQColor(argb));
}

void CRenderEngine::DrawRoundColor(HDC hDC, const RECT& rc, int width, int height, DWORD argb)
{
    if (!hDC || (argb >> 24) == 0 || IsRectEmpty(rc))
        return;
    QPainter* p = ToPainter(hDC);
    QPainterPath path;
    path.addRoundedRect(ToQRect(rc), width / 2.0, height / 2.0);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->fillPath(path, ToQColor(argb));
    p->restore();
}

void CRenderEngine::DrawRect(HDC hDC, const RECT& rc, int size, DWORD argb)
{
    if (size <= 0)
        return;
    DrawColor(hDC, RECT{rc.left, rc.top, rc.right, rc.top + size}, argb);
    DrawColor(hDC, RECT{rc.left, rc.bottom - size, rc.right, rc.bottom}, argb);
    // The side bars stop short of the top and bottom bars, so a translucent colour isn't blended
    // twice in the corners. For a 100 by 50 rc at 0,0 and size 2 they run from y 2 to 48.
    DrawColor(hDC, RECT{rc.left, rc.top + size, rc.left + size, rc.bottom - size}, argb);
    DrawColor(hDC, RECT{rc.right - size, rc.top + size, rc.right, rc.bottom - size}, argb);
}

void CRenderEngine::DrawRoundRect(HDC hDC, const RECT& rc, int size, int width, int height, DWORD argb)
{
    if (!hDC || size <= 0 || (argb >> 24) == 0)
        return;
    QPainter* p = ToPainter(hDC);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(ToQColor(argb), size));
    p->setBrush(Qt::NoBrush);
    // A pen paints half its width on each side of the path, so the path moves inwards by that
    // half. With left 10 and size 2 it runs at x 11 and the stroke covers 10 to 12, inside rc.
    const qreal half = size / 2.0;
    p->drawRoundedRect(QRectF(rc.left + half, rc.top + half, RectWidth(rc) - size, RectHeight(rc) - size), width / 2.0,
                       height / 2.0);
    p->restore();
}

void CRenderEngine::DrawText(HDC hDC, CPaintManagerUI* manager, RECT& rc, std::wstring_view text, DWORD argb, int iFont,
                             UINT uStyle)
{
    const QFont& font = FontOf(manager, iFont);
    QString qtext = ToQString(text);
    if (uStyle & DT_CALCRECT)
        return MeasureText(font, rc, qtext, uStyle);
    if (!hDC || qtext.isEmpty() || (argb >> 24) == 0)
        return;
    const QRect box = ToQRect(rc);
    // Path shortening is tried first and wins when both ellipsis styles are set. Word-broken text
    // is never shortened, since it may go on to the next line.
    if ((uStyle & DT_PATH_ELLIPSIS) && !(uStyle & DT_WORDBREAK))
        qtext = detail::ElidePath(QFontMetrics(font), qtext, box.width());
    else if ((uStyle & DT_END_ELLIPSIS) && !(uStyle & DT_WORDBREAK))
        qtext = QFontMetrics(font).elidedText(qtext, Qt::ElideRight, box.width());
    QPainter* p = ToPainter(hDC);
    p->save();
    p->setFont(font);
    p->setPen(ToQColor(argb));
    p->drawText(box, AlignmentFlags(uStyle) | LayoutFlags(uStyle), qtext);
    p->restore();
}

bool CRenderEngine::DrawImageString(HDC hDC, CPaintManagerUI*, const RECT& rcItem, const RECT&,
                                    std::wstring_view description)
{
    const detail::CImageDrawInfo info = detail::CImageDrawInfo::Parse(description);
    if (info.file.empty())
        return false;
    const QImage* image = detail::CImageCache::Instance().Get(info.file, info.mask);
    if (!image)
        return false;
    // The image did load, so the answer is true although nothing is painted.
    if (!hDC || info.fade == 0)
        return true;
    RECT dest = info.hasDest ? OffsetRect(info.dest, rcItem.left, rcItem.top) : rcItem;
    // The target shrinks before it is sliced, so an image reaching past the item is squeezed into
    // it, not cut off. An item from 10 to 60 with a dest of 0 to 80 gives 10 to 90, then 10 to 60.
    dest.right = std::min(dest.right, rcItem.right);
    dest.bottom = std::min(dest.bottom, rcItem.bottom);
    const QRect source = info.hasSource ? ToQRect(info.source).intersected(image->rect()) : image->rect();
    QPainter* p = ToPainter(hDC);
    p->save();
    // Multiplying keeps an opacity already set on the painter: 0.5 with fade 51 gives 0.1.
    p->setOpacity(p->opacity() * info.fade / 255.0);
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    DrawSliced(*p, *image, ToQRect(dest), source, info.corner, info.hole);
    p->restore();
    return true;
}

bool CRenderEngine::DrawRotatedImage(HDC hDC, const RECT& rcItem, std::wstring_view file, double degrees)
{
    const QImage* image = detail::CImageCache::Instance().Get(std::wstring(file));
    if (!image)
        return false;
    if (!hDC || IsRectEmpty(rcItem))
        return true;
    const long cx = rcItem.left + RectWidth(rcItem) / 2;
    const long cy = rcItem.top + RectHeight(rcItem) / 2;
    QPainter* p = ToPainter(hDC);
    p->save();
    // Set before the rotation, so the clip stays upright; set after it, the clip would turn with
    // the image.
    p->setClipRect(ToQRect(rcItem), Qt::IntersectClip);
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    // Moving the centre to the origin, turning and moving back leaves the point cx, cy where it
    // was.
    p->translate(cx, cy);
    p->rotate(degrees);
    p->translate(-cx, -cy);
    p->drawImage(QPoint(int(cx - image->width() / 2), int(cy - image->height() / 2)), *image);
    p->restore();
    return true;
}

bool CRenderEngine::DrawBitmap(HDC hDC, const RECT& dest, const DWORD* pixels, int width, int height, int bytesPerLine,
                               POINT sourceOrigin, BYTE alpha)
{
    if (!hDC || !pixels || width <= 0 || height <= 0 || IsRectEmpty(dest))
        return false;
    const QImage bitmap(reinterpret_cast<const uchar*>(pixels), width, height, bytesPerLine,
                        QImage::Format_ARGB32_Premultiplied);
    // The bitmap is never scaled: dest only limits how much is taken. A 100 by 100 bitmap from
    // origin 80, 80 into a 50 by 50 dest yields 20 by 20 pixels at dest's top-left corner.
    const QRect source = QRect(QPoint(sourceOrigin.x, sourceOrigin.y), ToQRect(dest).size()).intersected(bitmap.rect());
    if (source.isEmpty())
        return false;
    QPainter* p = ToPainter(hDC);
    p->save();
    if (alpha == 255)
        p->setCompositionMode(QPainter::CompositionMode_Source);
    else
        p->setOpacity(p->opacity() * alpha / 255.0);
    p->drawImage(QPoint(dest.left, dest.top), bitmap, source);
    p->restore();
    return true;
}

}  // namespace duikit
