// The cost a caller of WriteLog pays on its own thread: formatting the line
// and queueing it, while the writer thread drains the queue into a real file.
#include "CLog.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Lines queued between two pauses; the pause lets the writer catch up so the
// queue (unbounded by design) does not grow over the whole run.
constexpr int kLinesPerBatch = 2000;

class BenchLogFolder {
public:
    BenchLogFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/pictavo-log-bench-XXXXXX";
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~BenchLogFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

template <typename WriteOne>
void RunLogging(benchmark::State& state, WriteOne writeOne)
{
    BenchLogFolder folder;
    CLog log;
    log.Init(folder.path().c_str(), "bench.log");
    int inBatch = 0;
    for (auto _ : state) {
        writeOne(log);
        if (++inBatch == kLinesPerBatch) {
            state.PauseTiming();
            if (!log.WaitIdle(std::chrono::seconds(30)))
                state.SkipWithError("the writer did not catch up within 30 s");
            inBatch = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_WriteLogBelowThreshold(benchmark::State& state)
{
    RunLogging(state, [](CLog& log) { log.Write(0, L"%s skipped value=%d", L"CBench::Run", 42); });
}

void BM_WriteLogTypicalLine(benchmark::State& state)
{
    const std::wstring path = L"/home/user/图片/IMG_2024_0307.heic";
    RunLogging(state, [&](CLog& log) { log.Write(3, L"%s 转换失败 path=[%s] err=%d", L"CMainDlg::OnStart", path, 5); });
}

void BM_WriteLogNarrowArguments(benchmark::State& state)
{
    const std::string url = "https://example.invalid/api/v1/check?version=1.0.0";
    RunLogging(state, [&](CLog& log) { log.Write(1, L"%s url=[%s] code=%d", "CCheckUpdate::Run", url, 200); });
}

void BM_WriteLogLongMessage(benchmark::State& state)
{
    const std::wstring text(5000, L'图');
    RunLogging(state, [&](CLog& log) { log.Write(1, L"%s", text); });
}

BENCHMARK(BM_WriteLogBelowThreshold);
BENCHMARK(BM_WriteLogTypicalLine);
BENCHMARK(BM_WriteLogNarrowArguments);
BENCHMARK(BM_WriteLogLongMessage);

}  // namespace
