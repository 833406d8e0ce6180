#pragma once

#include <QFontMetrics>
#include <QString>

namespace duikit::detail {

// A path too wide for `width` loses characters from the middle of its
// folders, so that the file name, the part that tells rows apart, stays
// whole; only a name too wide by itself is shortened in its own middle.
QString ElidePath(const QFontMetrics& metrics, const QString& path, int width);

}  // namespace duikit::detail
