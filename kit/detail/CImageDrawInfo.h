#pragma once

#include "KitTypes.h"

#include <string>
#include <string_view>

namespace duikit::detail {

// One image description of a layout: either a bare file name, or
// "file='x.png' dest='l,t,r,b' source='l,t,r,b' corner='l,t,r,b' fade='0-255'
// mask='#RRGGBB' hole='true'". dest is relative to the control.
struct CImageDrawInfo {
    std::wstring file;
    RECT dest;
    bool hasDest = false;
    RECT source;
    bool hasSource = false;
    RECT corner;
    BYTE fade = 255;
    DWORD mask = 0;
    bool hole = false;

    static CImageDrawInfo Parse(std::wstring_view description);
};

}  // namespace duikit::detail
