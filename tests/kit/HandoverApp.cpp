// A kit program for the two-process hand-over test: the first start shows a
// window titled argv[1]; a later start with the same title finds it, sends it
// WM_COPYDATA with wParam 2024 and an all-zero block, and exits 0. The first
// raises itself and says so on standard output.
#include "CPaintManagerUI.h"
#include "MessageApi.h"
#include "WindowApi.h"
#include "WindowImplBase.h"
#include "shell/FindWindow.h"

#include <cstdio>
#include <string>

using namespace duikit;

namespace {

constexpr WPARAM kHandOver = 2024;

class HandoverWindow : public WindowImplBase {
public:
    const wchar_t* GetWindowClassName() const override { return L"HandoverWindow"; }
    std::wstring GetSkinFile() override
    {
        return L"<Window size=\"320,200\"><VerticalLayout bkcolor=\"#FF408CFF\"><Label text=\"hand-over\"/>"
               L"</VerticalLayout></Window>";
    }

protected:
    LRESULT HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& bHandled) override
    {
        if (msg != WM_COPYDATA)
            return WindowImplBase::HandleCustomMessage(msg, wParam, lParam, bHandled);
        bHandled = true;
        if (wParam != kHandOver || !lParam)
            return 0;
        BringToFront();
        std::printf("raised\n");
        std::fflush(stdout);
        return 1;
    }

private:
    void BringToFront()
    {
        if (!IsWindowVisible(GetHWND()))
            ShowWindow(GetHWND(), SW_SHOWNORMAL);
        else if (IsIconic(GetHWND()))
            SendMessage(WM_SYSCOMMAND, SC_RESTORE);
        else {
            SetWindowPos(GetHWND(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            SetWindowPos(GetHWND(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        }
    }
};

std::wstring Wide(const char* text)
{
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::wstring title = Wide(argv[1]);
    CPaintManagerUI::SetInstance(nullptr);
    if (HWND first = FindWindow(nullptr, title.c_str())) {
        COPYDATASTRUCT block;
        const LRESULT result = SendMessage(first, WM_COPYDATA, kHandOver, reinterpret_cast<LPARAM>(&block));
        std::printf("handed over %ld\n", static_cast<long>(result));
        return 0;
    }
    HandoverWindow window;
    if (!window.Create(nullptr, title.c_str(), WS_POPUP | WS_VISIBLE, 0, 100, 100, 320, 200))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    CPaintManagerUI::MessageLoop();
    return 0;
}
