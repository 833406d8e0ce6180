#pragma once

#include <string>

// The converter's restart after an update: its full path in the main folder,
// quoted so a folder with blanks stays one argument, then "-run update".
std::wstring MainExeCommandLine(const std::wstring& mainFolder);
