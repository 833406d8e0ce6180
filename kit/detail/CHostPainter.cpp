/*
 * Hands a widget's painter and dirty rectangle to the manager in the kit's own types.
 */
#include "CHostPainter.h"

#include "CPaintManagerUI.h"
#include "QtConvert.h"

namespace duikit::detail {

void CHostPainter::PaintHost(QPainter& painter, const QRect& dirty)
{
    m_manager->Paint(ToHdc(&painter), ToRect(dirty));
}

}  // namespace duikit::detail
