#pragma once

#include <string>
#include <vector>

// Start-up checks of the converter.

// The single-instance test is SingleInstance.h's, with kConverterMutexName
// and the application name as the window title.

// False only for exactly the two arguments "-run" "update" after the program
// (the updater's restart): no update check then. True for every other start.
bool ParseRunUpdateArgs(const std::vector<std::string>& args);

// What the converter says at start when ImageMagick cannot work under its
// security policy: conversions are unavailable, and why.
std::wstring MagickUnavailableMessage(const std::string& problem);

// Where the converter keeps its log: "log" beside the program, as always; a
// user who may not write there (an installation of root's, shared by the
// machine's users) keeps it in the "log" folder of their private log folder.
std::wstring LogFolderFor(const std::wstring& programFolder);
