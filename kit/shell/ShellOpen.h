#pragma once

#include <functional>
#include <string>

// Opens an address in the default browser, or a file or folder with the
// program the desktop associates with it (xdg-open through Qt).
namespace duikit {

bool ShellOpen(const std::wstring& target);
// Seam: receives every target instead of the desktop; empty to restore.
void SetShellOpenHandler(std::function<bool(const std::wstring&)> handler);

}  // namespace duikit
