// The web-view plugin with the browser of this machine, against pages of a
// local server: how long until a first view shows its first page, how long a
// later navigation takes to show, and how much memory the browser's
// processes hold (proportional set size, summed over its process group).
#include "BrowserProcesses.h"
#include "CPaintManagerUI.h"
#include "LocalHttpServer.h"
#include "MessagePump.h"
#include "WebViewKit.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kDeadlineMs = 30000;
constexpr int kWidth = 1000;
constexpr int kHeight = 519;  // the converter's page area

// The heading and text stay near the top, which leaves plain background at half height, where
// ShowsColour takes its sample.
std::string Page(const char* colour)
{
    return std::string("<!doctype html><html><head><title>bench</title></head><body style=\"margin:0;background:") +
           colour + "\"><h1>Pictavo</h1><p>" + std::string(2000, 'x') + "</p></body></html>";
}

// Both pages are registered before the server starts, so no request can arrive ahead of them.
struct Pages {
    LocalHttpServer server;
    Pages()
    {
        duikit::CPaintManagerUI::SetInstance(nullptr);
        server.SetPage("/red", Page("#ff0000"));
        server.SetPage("/blue", Page("#0000ff"));
        server.Start();
    }
    std::wstring Url(const char* path) const
    {
        const std::string url = server.BaseUrl() + path;
        // Copying byte by byte into wide characters is right only for ASCII, which these paths
        // are.
        return std::wstring(url.begin(), url.end());
    }
};

// The server starts on first use and then serves both benchmarks until the process ends.
Pages& SharedPages()
{
    static Pages pages;
    return pages;
}

// True once the view's image shows rgb in its middle.
bool ShowsColour(wkeWebView view, std::uint32_t rgb)
{
    const wkeViewImage* image = wkeGetViewDC(view);
    // An image with another width does not yet reflect the resize, so it counts as not shown.
    if (!image || image->width != kWidth)
        return false;
    // Rows are stepped by bytesPerLine because a row may be longer than its pixels. With a height
    // of 519 this is row 259, and the sample is taken ten pixels from the right edge; the mask
    // drops the top byte.
    const auto* row = reinterpret_cast<const unsigned char*>(image->pixels) +
                      static_cast<size_t>(image->height / 2) * image->bytesPerLine;
    return (reinterpret_cast<const std::uint32_t*>(row)[image->width - 10] & 0xFFFFFF) == rgb;
}

// The colour asked for must differ from the one on screen, or the old image would end the wait at
// once.
void LoadAndWait(benchmark::State& state, wkeWebView view, const std::wstring& url, std::uint32_t rgb)
{
    wkeLoadURLW(view, url.c_str());
    if (!duikit::PumpMessagesUntil([&] { return ShowsColour(view, rgb); }, kDeadlineMs))
        state.SkipWithError("page not shown");
}

long GroupPssKiB(pid_t group)
{
    long total = 0;
    for (pid_t pid : LiveGroupMembers(group)) {
        std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
        for (std::string key; rollup >> key;) {
            long kib = 0;
            // The whole word has to match, so lines such as Pss_Anon are not added on top of the
            // total. A process that has already gone has no file to open and adds nothing.
            if (key == "Pss:" && rollup >> kib)
                total += kib;
        }
    }
    return total;
}

void BM_FirstViewToFirstPaintedPage(benchmark::State& state)
{
    Pages& pages = SharedPages();
    for (auto _ : state) {
        wkeInitializeEx(nullptr);
        wkeWebView view = wkeCreateWebView();
        wkeResize(view, kWidth, kHeight);
        LoadAndWait(state, view, pages.Url("/red"), 0xFF0000);
        state.PauseTiming();
        wkeDestroyWebView(view);
        // Shutting down in every round makes the next one start the browser again.
        wkeShutdown();
        state.ResumeTiming();
    }
}
// Wall time is used because much of the work happens in the browser's processes, which this
// process's CPU time leaves out.
BENCHMARK(BM_FirstViewToFirstPaintedPage)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_LaterNavigationToPaintedPage(benchmark::State& state)
{
    Pages& pages = SharedPages();
    wkeInitializeEx(nullptr);
    wkeWebView view = wkeCreateWebView();
    wkeResize(view, kWidth, kHeight);
    LoadAndWait(state, view, pages.Url("/red"), 0xFF0000);
    // The untimed load above left red on screen, so the first timed page is blue and the colours
    // then alternate.
    bool blue = true;
    for (auto _ : state) {
        LoadAndWait(state, view, pages.Url(blue ? "/blue" : "/red"), blue ? 0x0000FF : 0xFF0000);
        blue = !blue;
    }
    // Memory is read while the view is still open, since shutting down would end the processes
    // being measured. The first child's id serves as the process group id.
    const std::vector<pid_t> browsers = BrowserChildren(::getpid());
    if (!browsers.empty())
        state.counters["browser_pss_MiB"] = static_cast<double>(GroupPssKiB(browsers[0])) / 1024.0;
    state.counters["browser_processes"] =
        browsers.empty() ? 0 : static_cast<double>(LiveGroupMembers(browsers[0]).size());
    wkeDestroyWebView(view);
    wkeShutdown();
}
BENCHMARK(BM_LaterNavigationToPaintedPage)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace
