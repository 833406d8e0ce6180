/*
 * Draws a shadow image as a frame around another window, in a separate window that ignores input
 * and focus. An event filter on the owner calls Sync on moves, resizes and changes of visibility
 * or state, and Sync decides whether to show the shadow and where. Painting cuts a hole for the
 * owner and stretches the image's slices around it.
 */
#include "CShadowWidget.h"

#include "Compositing.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>

namespace duikit::detail {

namespace {

// Nine slices of the image around the rectangle; the middle stays empty.
void DrawFrame(QPainter& p, const QImage& image, const QRect& to, const RECT& c)
{
    // Slice edges, each the start of the next slice. QRect's right and bottom are inclusive, hence
    // the + 1: a target from 0 to 99 with corners of 10 gives 0, 10, 90, 100.
    const int dx[4] = {to.left(), to.left() + int(c.left), to.right() + 1 - int(c.right), to.right() + 1};
    const int dy[4] = {to.top(), to.top() + int(c.top), to.bottom() + 1 - int(c.bottom), to.bottom() + 1};
    const int sx[4] = {0, int(c.left), image.width() - int(c.right), image.width()};
    const int sy[4] = {0, int(c.top), image.height() - int(c.bottom), image.height()};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 1)
                continue;
            const QRect target(QPoint(dx[col], dy[row]), QPoint(dx[col + 1] - 1, dy[row + 1] - 1));
            const QRect source(QPoint(sx[col], sy[row]), QPoint(sx[col + 1] - 1, sy[row + 1] - 1));
            // A zero corner, or a target smaller than its two corners, gives empty or inverted
            // slices, which are skipped.
            if (target.isValid() && source.isValid())
                p.drawImage(target, image, source);
        }
}

}  // namespace

// It has no parent widget, so the owner does not delete it; m_owner turns null by itself when the
// owner is destroyed.
CShadowWidget::CShadowWidget(QWidget* owner)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      m_owner(owner)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    if (owner)
        owner->installEventFilter(this);
}

void CShadowWidget::SetImage(const QImage& image, const RECT& corner, const RECT& holeOffset)
{
    m_image = image;
    m_corner = corner;
    m_hole = holeOffset;
    Sync();
}

void CShadowWidget::Sync()
{
    // Without blending the transparent parts could not show what is behind them, so no shadow is
    // shown then.
    const bool wanted =
        m_owner && m_owner->isVisible() && !m_owner->isMinimized() && !m_image.isNull() && CanBlendWindows();
    if (!wanted)
        return hide();
    // Grows the owner's frame by the corners: 200 wide with corners of 10 on both sides becomes
    // 220.
    setGeometry(m_owner->frameGeometry().adjusted(-m_corner.left, -m_corner.top, m_corner.right, m_corner.bottom));
    show();
    update();
}

bool CShadowWidget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        Sync();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CShadowWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Source mode overwrites the old pixels; drawing transparent over them in the normal mode
    // would change nothing.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // With a zero hole offset the hole is exactly the owner's frame; positive offsets shrink it,
    // letting the shadow reach in under the owner's edges.
    const QRect hole = rect().adjusted(m_corner.left + m_hole.left, m_corner.top + m_hole.top,
                                       -(m_corner.right + m_hole.right), -(m_corner.bottom + m_hole.bottom));
    p.setClipRegion(QRegion(rect()).subtracted(QRegion(hole)));
    DrawFrame(p, m_image, rect(), m_corner);
}

}  // namespace duikit::detail
