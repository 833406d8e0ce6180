#pragma once

#include "KitTypes.h"

#include <string>

namespace duikit {

// Process set-up of the kit and, per window, the owner of its control tree.
class CPaintManagerUI {
public:
    // Creates the application on the calling thread, which becomes the UI
    // thread; call once before the first window.
    static void SetInstance(HINSTANCE hInstance);
    static HINSTANCE GetInstance();
    // The program's folder with a trailing "/".
    static std::wstring GetInstancePath();
    static void SetResourcePath(const std::wstring& path);
    static const std::wstring& GetResourcePath();
    // Runs until PostQuitMessage; windows destroyed meanwhile are freed.
    static void MessageLoop();
};

}  // namespace duikit
