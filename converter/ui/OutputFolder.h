#pragma once

#include <string>

// Where converted files go when the user has chosen no folder: "Pictavo" in
// the documents folder, created (with the documents folder itself, which a
// fresh account may lack) when missing.
std::wstring GetDefaultOutputFolder();
