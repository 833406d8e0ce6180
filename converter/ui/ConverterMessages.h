#pragma once

#include "KitConstants.h"
#include "SingleInstance.h"

// Window messages of the converter's main window; kHandOverTag, the wParam of
// the WM_COPYDATA a second start sends, is every program's (SingleInstance.h).
// The tray icon's callback (lParam: the mouse message on the icon).
constexpr duikit::UINT WM_TRAY_NOTIFY = duikit::WM_USER + 1001;
// Sign-in: the page's data (sent; wParam: the wide text, valid during the
// call), sign-out, back to page 0 of "main_tab", the account picture arrived.
constexpr duikit::UINT WM_SIGNIN_DATA = duikit::WM_USER + 1004;
constexpr duikit::UINT WM_SIGNOUT = duikit::WM_USER + 1005;
constexpr duikit::UINT WM_SHOW_FIRST_PAGE = duikit::WM_USER + 1006;
constexpr duikit::UINT WM_AVATAR_READY = duikit::WM_USER + 1007;
// A worker's ConversionResult for tab 0, 1 and 2 (record in wParam).
constexpr duikit::UINT WM_CONVERT_NORMAL_DONE = duikit::WM_USER + 1014;
constexpr duikit::UINT WM_CONVERT_HEIC_DONE = duikit::WM_USER + 1015;
constexpr duikit::UINT WM_CONVERT_COMPRESS_DONE = duikit::WM_USER + 1016;
