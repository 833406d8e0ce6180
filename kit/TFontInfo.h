#pragma once

#include "KitTypes.h"

namespace duikit {

// A font of a window's layout; size is the em height in pixels.
struct TFontInfo {
    CDuiString sFontName = L"Microsoft YaHei";
    int iSize = 12;
    bool bBold = false;
    bool bUnderline = false;
    bool bItalic = false;
};

}  // namespace duikit
