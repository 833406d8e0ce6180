/*
 * Saves the painter's state, narrows the clip and restores the state in the destructor, so clips
 * on one painter must end in reverse order of creation.
 */
#include "CRenderClip.h"

#include "detail/QtConvert.h"

#include <QPainterPath>

namespace duikit {

CRenderClip::CRenderClip(HDC hDC, const RECT& rc, long roundWidth, long roundHeight) : m_hDC(hDC)
{
    if (!hDC)
        return;
    QPainter* p = detail::ToPainter(hDC);
    p->save();
    if (roundWidth <= 0 && roundHeight <= 0) {
        p->setClipRect(detail::ToQRect(rc), Qt::IntersectClip);
        return;
    }
    // Radii are half the round sizes: roundWidth 10 gives 5.
    QPainterPath path;
    path.addRoundedRect(QRectF(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top), roundWidth / 2.0,
                        roundHeight / 2.0);
    p->setClipPath(path, Qt::IntersectClip);
}

CRenderClip::~CRenderClip()
{
    if (m_hDC)
        detail::ToPainter(m_hDC)->restore();
}

}  // namespace duikit
