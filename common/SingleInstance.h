#pragma once

#include "KitTypes.h"

#include <string>
#include <string_view>

// Each of the four programs runs once at a time. A second start finds the
// first by a named lock, hands over to the first's window with WM_COPYDATA
// (wParam kHandOverTag, an all-zero block) and ends; the first answers with
// CWinBaseEx::BringToFront.

inline constexpr wchar_t kConverterMutexName[] = L"{DD66664D-F1A0-47F4-8410-8151D33EA782}";
inline constexpr wchar_t kSetupMutexName[] = L"{02F57900-ED65-4A2C-B097-A0F168CEC327}";
inline constexpr wchar_t kUninstMutexName[] = L"{15FEEB1A-180E-441C-A57F-BDF8EDDEC5CA}";
inline constexpr wchar_t kUpdateMutexName[] = L"{790B434D-7126-4F5D-A0BD-1603625EA943}";

// The first message number of every program: the hand-over's WM_COPYDATA tag.
inline constexpr duikit::WPARAM kHandOverTag = 2024;

// True when another process holds mutexName: the top-level window titled
// windowTitle, when one is found, has been handed over to, and this process
// should end. Otherwise this process now holds the lock until it is gone; a
// lock that cannot be taken at all (no usable runtime folder) counts as first.
// Called on the main thread at start-up, before any window exists.
bool EnsureSingleInstance(std::wstring_view mutexName, const std::wstring& windowTitle);
