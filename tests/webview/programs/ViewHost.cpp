// A process that shows one page in a view and then only runs its loop, for a
// test to kill: it prints its browser's process id once the page loaded.
#include "BrowserProcesses.h"
#include "CPaintManagerUI.h"
#include "MessagePump.h"
#include "WebViewKit.h"

#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    duikit::CPaintManagerUI::SetInstance(nullptr);
    if (!wkeInitializeEx(nullptr))
        return 3;
    wkeWebView view = wkeCreateWebView();
    bool loaded = false;
    wkeOnLoadingFinish(
        view, [](wkeWebView, void* done, const wchar_t*, int, const wchar_t*) { *static_cast<bool*>(done) = true; },
        &loaded);
    const std::string url = argv[1];
    wkeLoadURLW(view, std::wstring(url.begin(), url.end()).c_str());
    if (!duikit::PumpMessagesUntil([&] { return loaded; }, 30000))
        return 4;
    for (pid_t browser : BrowserChildren(::getpid()))
        std::printf("browser %d\n", browser);
    std::fflush(stdout);
    duikit::CPaintManagerUI::MessageLoop();
    return 0;
}
