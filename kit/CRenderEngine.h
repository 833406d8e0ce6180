#pragma once

#include "KitTypes.h"

#include <string_view>

namespace duikit {

class CPaintManagerUI;

// Drawing primitives of controls. hDC is the device context of the paint in
// progress; text measuring (DT_CALCRECT) needs none and accepts null. Colours
// are 0xAARRGGBB; a colour with alpha 0 draws nothing.
class CRenderEngine {
public:
    static void DrawColor(HDC hDC, const RECT& rc, DWORD argb);
    static void DrawRoundColor(HDC hDC, const RECT& rc, int width, int height, DWORD argb);
    // A frame of the given thickness inside rc.
    static void DrawRect(HDC hDC, const RECT& rc, int size, DWORD argb);
    static void DrawRoundRect(HDC hDC, const RECT& rc, int size, int width, int height, DWORD argb);

    // Draws text in rc with DT_* styles and the window's font iFont (-1: the
    // default font). With DT_CALCRECT nothing is drawn: rc keeps its top-left
    // and gets the extent of the text as laid out in rc's width (DT_WORDBREAK
    // wraps at word boundaries; a piece wider than the box keeps its width).
    static void DrawText(HDC hDC, CPaintManagerUI* manager, RECT& rc, std::wstring_view text, DWORD argb, int iFont,
                         UINT uStyle);

    // Draws an image description (a file name, or file/dest/source/corner/
    // fade/mask/hole in key='value' form) in rcItem; dest is relative to
    // rcItem. False when the image cannot be loaded.
    static bool DrawImageString(HDC hDC, CPaintManagerUI* manager, const RECT& rcItem, const RECT& rcPaint,
                                std::wstring_view description);

    // Draws the named image at its own size, centred in rcItem (integer
    // halves) and turned clockwise by degrees about that centre; nothing
    // lands outside rcItem. False when the image cannot be loaded.
    static bool DrawRotatedImage(HDC hDC, const RECT& rcItem, std::wstring_view file, double degrees);

    // Puts the part of a bitmap (premultiplied 0xAARRGGBB rows, bytesPerLine
    // apart) that starts at sourceOrigin into dest: alpha 255 copies the
    // pixels as they are, below 255 blends them over what is there with that
    // constant alpha on top of their own. False when nothing could be drawn.
    static bool DrawBitmap(HDC hDC, const RECT& dest, const DWORD* pixels, int width, int height, int bytesPerLine,
                           POINT sourceOrigin, BYTE alpha);
};

}  // namespace duikit
