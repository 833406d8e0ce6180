#pragma once

#include "KitTypes.h"

// Where the mouse is and how much of the screen windows may use. UI thread.
namespace duikit {

bool GetCursorPos(POINT* pt);
// Moves the pointer (also the headless one, for tests).
bool SetCursorPos(int x, int y);
// The work area (screen minus panels) of the screen that shows most of hwnd,
// or of the primary screen when hwnd is null.
RECT GetWorkArea(HWND hwnd = nullptr);

}  // namespace duikit
