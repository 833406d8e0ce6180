// The converter's main window, headless: adding 5,000 files to a tab until
// the rows are painted, and creating the window until its first paint.
#include "CMainDlg.h"
#include "CPaintManagerUI.h"
#include "CPixelImage.h"
#include "CWndShadow.h"
#include "ConversionWorker.h"
#include "MessagePump.h"
#include "Profile.h"
#include "StringUtils.h"
#include "WindowApi.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Once per process: the offscreen kit, and the key store and settings in a
// scratch folder so the benchmark leaves nothing behind in the user's own.
const std::wstring& ConfigPath()
{
    // The lambda runs on the first call only; later calls return the same path, so every window in
    // the process reads one config.ini.
    static const std::wstring path = [] {
        char scratch[] = "/tmp/pictavo-add-bench-XXXXXX";
        const std::string folder = mkdtemp(scratch) ? scratch : "/tmp";
        // The final 0 keeps a platform the caller has already chosen, while the 1 on the registry
        // folder replaces any value, so keys always go to the scratch folder.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("PICTAVO_REGISTRY_DIR", (folder + "/registry").c_str(), 1);
        duikit::CPaintManagerUI::SetInstance(nullptr);
        duikit::CWndShadow::Initialize(nullptr);
        const std::wstring config = AnsiToWide(folder + "/config.ini");
        platform::WriteProfileString(L"CONFIG", L"out_dir", AnsiToWide(folder), config);
        return config;
    }();
    return path;
}

CMainDlg* OpenWindow()
{
    // The flag is global and one process opens many windows in turn, so it is cleared before each
    // new one.
    g_ExitFlag = false;
    auto* window = new CMainDlg(ConfigPath());
    if (!window->Create(nullptr, L"Pictavo", 0x10CF0000, 0x00060000, 0, 0, 720, 470)) {
        // A window that failed to create is still owned here. After success this code never
        // deletes it; CloseWindow goes through the handle instead.
        delete window;
        return nullptr;
    }
    window->ShowWindow(true, true);
    return window;
}

void CloseWindow(CMainDlg* window)
{
    duikit::DestroyWindow(window->GetHWND());
    duikit::PumpPendingMessages();
}

void BM_AddFilesUntilRowsPainted(benchmark::State& state)
{
    CMainDlg* window = OpenWindow();
    if (!window) {
        state.SkipWithError("the main window could not be created");
        return;
    }
    std::vector<std::wstring> paths;
    for (int i = 0; i < state.range(0); ++i)
        paths.push_back(L"/home/ann/Bilder/Urlaub 2024/IMG_" + std::to_wstring(i) + L".JPG");
    CConversionTab& tab = window->GetTab(TabKind::Normal);
    for (auto _ : state) {
        tab.AddFiles(paths);
        // Rendering the window to an image is part of the measured time, and DoNotOptimize keeps
        // the unused result from being dropped.
        benchmark::DoNotOptimize(duikit::CPixelImage::FromWindow(window->GetHWND()));
        state.PauseTiming();
        // Emptying the list and pumping what that posted stay off the clock, so each round starts
        // with no rows and no leftover messages.
        tab.ClearList();
        duikit::PumpPendingMessages();
        state.ResumeTiming();
    }
    // Items are files, not rounds: 10 rounds with 5000 paths count as 50,000.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    CloseWindow(window);
}
BENCHMARK(BM_AddFilesUntilRowsPainted)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_MainWindowCreateToFirstPaint(benchmark::State& state)
{
    for (auto _ : state) {
        CMainDlg* window = OpenWindow();
        if (!window) {
            state.SkipWithError("the main window could not be created");
            return;
        }
        benchmark::DoNotOptimize(duikit::CPixelImage::FromWindow(window->GetHWND()));
        // Closing is not timed, but must finish before the next round opens its own window.
        state.PauseTiming();
        CloseWindow(window);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MainWindowCreateToFirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace
