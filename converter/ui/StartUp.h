#pragma once

#include <string>
#include <vector>

// Start-up checks of the converter.

// The lock that keeps the converter to one running instance.
inline constexpr wchar_t kConverterMutexName[] = L"{DD66664D-F1A0-47F4-8410-8151D33EA782}";

// True when another converter already runs: its window titled appName (if
// any) has been asked to come to the front. Otherwise this process now holds
// the lock for the rest of its life.
bool EnsureSingleInstance(const std::wstring& appName);

// False only for exactly the two arguments "-run" "update" after the program
// (the updater's restart): no update check then. True for every other start.
bool ParseRunUpdateArgs(const std::vector<std::string>& args);

// What the converter says at start when ImageMagick cannot work under its
// security policy: conversions are unavailable, and why.
std::wstring MagickUnavailableMessage(const std::string& problem);
