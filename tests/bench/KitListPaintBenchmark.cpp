// Paint time of the converter-sized window with a list of 1,000 file rows,
// headless: the whole window is painted once per iteration.
#include "CDialogBuilder.h"
#include "CPixelImage.h"
#include "MessagePump.h"
#include "ResourceRegistry.h"
#include "WindowApi.h"
#include "WindowImplBase.h"
#include "controls/CListUI.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace duikit;

namespace {

class BenchWindow : public WindowImplBase {
public:
    const wchar_t* GetWindowClassName() const override { return L"BenchWindow"; }
    std::wstring GetSkinFile() override { return L"bench_main.xml"; }
    UINT GetResourceType() const override { return UILIB_ZIPRESOURCE; }
    UINT GetResourceID() const override { return 900; }
};

void StartKit()
{
    // The final 0 keeps a platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    CPaintManagerUI::SetInstance(nullptr);
}

// The first Create parses the row's XML, and the calls without arguments build further rows from
// that parsed markup, so the same builder must serve the whole loop. One row is added before the
// loop, which starts at 1: 1 + 999 gives 1000.
void FillList(BenchWindow& window, int rows)
{
    auto* list = static_cast<CListUI*>(window.GetPaintManager().FindControl(L"bench_list"));
    CDialogBuilder rowTemplate;
    list->Add(rowTemplate.Create(L"bench_row.xml"));
    for (int i = 1; i < rows; ++i)
        list->Add(rowTemplate.Create());
}

void BM_PaintListOf1000Rows(benchmark::State& state)
{
    StartKit();
    BenchWindow window;
    const HWND hwnd = window.Create(nullptr, L"bench", WS_POPUP | WS_VISIBLE, 0);
    FillList(window, 1000);
    auto* list = static_cast<CListUI*>(window.GetPaintManager().FindControl(L"bench_list"));
    if (state.range(0)) {
        // The scroll range depends on the laid-out rows, so layout has to come before it is
        // halved.
        window.GetPaintManager().UpdateLayout();
        list->GetList()->SetScrollPos(list->GetList()->GetScrollRange() / 2);
    }
    // Handles the messages left by creating and filling the window before timing starts, so they
    // don't count towards the first iteration.
    PumpPendingMessages();
    for (auto _ : state)
        benchmark::DoNotOptimize(CPixelImage::FromWindow(hwnd).pixels.data());
    state.SetLabel(state.range(0) ? "scrolled to the middle" : "top of the list");
    DestroyWindow(hwnd);
    // Drains what the destruction queued while the window object still exists.
    PumpPendingMessages();
}
BENCHMARK(BM_PaintListOf1000Rows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Times creation, filling, layout and teardown together. The window lacks WS_VISIBLE, unlike the
// one in the paint benchmark, and a fresh one is built in each iteration.
void BM_BuildListOf1000Rows(benchmark::State& state)
{
    StartKit();
    for (auto _ : state) {
        BenchWindow window;
        const HWND hwnd = window.Create(nullptr, L"bench", WS_POPUP, 0);
        FillList(window, 1000);
        window.GetPaintManager().UpdateLayout();
        DestroyWindow(hwnd);
        PumpPendingMessages();
    }
}
BENCHMARK(BM_BuildListOf1000Rows)->Unit(benchmark::kMillisecond);

}  // namespace
