// Starts the kit, opens the converter-sized window from the embedded skin
// and, as soon as its first frame is painted, says "painted" and ends. The
// startup benchmark times this program from spawn to that line.
#include "CPaintManagerUI.h"
#include "WindowImplBase.h"
#include "controls/CContainerUI.h"
#include "controls/CControlUI.h"

#include <cstdio>
#include <unistd.h>

using namespace duikit;

namespace {

// The last control of the window: when it paints, the frame is done.
class FrameProbe : public CControlUI {
public:
    bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stop) override
    {
        const bool painted = CControlUI::DoPaint(hDC, rcPaint, stop);
        std::printf("painted\n");
        std::fflush(stdout);
        _exit(0);
        return painted;
    }
};

class FirstFrameWindow : public WindowImplBase {
public:
    const wchar_t* GetWindowClassName() const override { return L"FirstFrameWindow"; }
    std::wstring GetSkinFile() override { return L"bench_main.xml"; }
    UINT GetResourceType() const override { return UILIB_ZIPRESOURCE; }
    UINT GetResourceID() const override { return 900; }
    void InitWindow() override
    {
        auto* probe = new FrameProbe;
        probe->SetFloat(true);
        probe->SetFixedWidth(1);
        probe->SetFixedHeight(1);
        static_cast<CContainerUI*>(m_pm.GetRoot())->Add(probe);
    }
};

}  // namespace

int main()
{
    CPaintManagerUI::SetInstance(nullptr);
    FirstFrameWindow window;
    if (!window.Create(nullptr, L"first frame", WS_POPUP | WS_VISIBLE, 0))
        return 1;
    CPaintManagerUI::MessageLoop();
    return 1;
}
