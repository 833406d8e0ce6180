#pragma once

#include "TabTable.h"

#include <string>

// Which files each tab takes, judged by the ending of the name alone. Only
// A to Z are folded for the comparison; the path itself is kept as the file
// system spells it, because names differing in case are different files here.

// "png", "jpg", "jpeg", "bmp", "psd", "heic", or "unknow" for anything else.
std::wstring ClassifyExtension(const std::wstring& path);
// Whether the name ends with one of the tab's accepted endings (kTabTable).
bool IsAcceptedForTab(TabKind tab, const std::wstring& path);
// A to Z replaced by a to z; every other character as it was.
std::wstring FoldToLowerCase(std::wstring text);
