/*
 * Shortens a path by measuring the file name first and giving the folders what is left.
 */
#include "TextElide.h"

namespace duikit::detail {

QString ElidePath(const QFontMetrics& metrics, const QString& path, int width)
{
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return metrics.elidedText(path, Qt::ElideMiddle, width);
    // Keeps the slash, so its width is counted too: at width 100, a 40-wide "/name" leaves 60 for
    // folders.
    const QString name = path.mid(slash);
    const int folderWidth = width - metrics.horizontalAdvance(name);
    const QString folders =
        folderWidth > 0 ? metrics.elidedText(path.left(slash), Qt::ElideMiddle, folderWidth) : QString();
    // Without folder text the slash is dropped as well.
    if (folders.isEmpty())
        return metrics.elidedText(path.mid(slash + 1), Qt::ElideMiddle, width);
    return folders + name;
}

}  // namespace duikit::detail
