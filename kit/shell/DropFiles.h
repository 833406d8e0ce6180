#pragma once

#include "KitTypes.h"

// Files dropped on a window arrive as WM_DROPFILES with a drop handle in
// wParam. A handler that handles the message owns the handle and releases it
// with DragFinish; a drop nobody handles is released by the kit. UI thread.
namespace duikit {

constexpr UINT kDragQueryCount = 0xFFFFFFFF;

void DragAcceptFiles(HWND hwnd, bool accept);
// index kDragQueryCount: the number of paths. buffer null: the length of the
// path at index. Else copies at most cch - 1 characters and a terminating
// zero and returns the characters copied; 0 for a bad handle or index.
UINT DragQueryFile(HDROP hDrop, UINT index, wchar_t* buffer, UINT cch);
void DragFinish(HDROP hDrop);

}  // namespace duikit
