/*
 * Writes the text as UTF-8 to stderr, prefixed with "duikit: ".
 */
#include "KitLog.h"

#include "QtConvert.h"

#include <cstdio>

namespace duikit::detail {

void KitLog(std::wstring_view text)
{
    std::fprintf(stderr, "duikit: %s\n", ToQString(text).toUtf8().constData());
}

}  // namespace duikit::detail
