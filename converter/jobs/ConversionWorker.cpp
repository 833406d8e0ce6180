#include "ConversionWorker.h"

#include "CLog.h"
#include "ConversionEngine.h"
#include "OutputPath.h"
#include "StringUtils.h"

#include <cerrno>
#include <mutex>

std::atomic<bool> g_ExitFlag{false};

namespace {

std::mutex s_gateLock;
std::shared_ptr<const ItemGate> s_gate;

void PassGate(const ConversionItem& item)
{
    std::shared_ptr<const ItemGate> gate;
    {
        std::lock_guard<std::mutex> hold(s_gateLock);
        gate = s_gate;
    }
    if (gate)
        (*gate)(item);
}

// The log lines of the workers carry the window's names, as the converter's
// log always has.
constexpr wchar_t kLogSource[] = L"MainDlg.cpp";

struct TabLogNames {
    const wchar_t* function;
    const wchar_t* failureFormat;
};

TabLogNames LogNamesFor(TabKind tab)
{
    switch (tab) {
    case TabKind::Normal:
        return {L"CMainDlg::NCWorkThreadProc", L"Morphix file=%s error=%s"};
    case TabKind::Heic:
        return {L"CMainDlg::HCWorkThreadProc", L"Morphix file=%s error=%s"};
    case TabKind::Compress:
        break;
    }
    return {L"CMainDlg::CCWorkThreadProc", L"ImageCompress file=%s error=%s"};
}

}  // namespace

ConversionWorker::ConversionWorker(TabKind tab, ResultSink sink) : m_tab(tab), m_sink(std::move(sink)) {}

ConversionWorker::~ConversionWorker()
{
    Shutdown();
}

bool ConversionWorker::Launch()
{
    if (Start())
        return true;
    WriteLog(3, kLogSource, __LINE__, L"CMainDlg::InitWorkThread", L"create thread error code=%d", errno);
    return false;
}

void ConversionWorker::StartConversion(const std::vector<ConversionItem>& items, const std::wstring& outputFolder,
                                       std::uint32_t run)
{
    m_stop = false;
    m_queue.Fill(items, outputFolder, run);
    m_wake.Set();
}

void ConversionWorker::CancelConversion()
{
    m_stop = true;
}

void ConversionWorker::Shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_stop = true;
    m_wake.Close();
    Join();
}

void ConversionWorker::SetItemGate(ItemGate gate)
{
    std::lock_guard<std::mutex> hold(s_gateLock);
    s_gate = gate ? std::make_shared<const ItemGate>(std::move(gate)) : nullptr;
}

void ConversionWorker::Run()
{
    if (g_ExitFlag)
        return;
    // A failed wait means the event was closed: time to end.
    while (m_wake.Wait()) {
        if (g_ExitFlag || !ConvertQueuedItems())
            return;
    }
}

bool ConversionWorker::ConvertQueuedItems()
{
    for (;;) {
        if (m_stop)
            return true;
        ConversionItem item;
        std::wstring outputFolder;
        std::uint32_t run = 0;
        bool last = false;
        if (!m_queue.TakeFirst(item, outputFolder, run, last))
            return !g_ExitFlag;
        PassGate(item);
        std::unique_ptr<ConversionResult> result = Convert(item, outputFolder);
        result->run = run;
        result->last = last ? 1 : 0;
        m_sink(std::move(result));
        if (g_ExitFlag)
            return false;
    }
}

std::unique_ptr<ConversionResult> ConversionWorker::Convert(const ConversionItem& item,
                                                            const std::wstring& outputFolder) const
{
    const std::wstring outputPath = BuildOutputPath(outputFolder, item.inputPath, item.outputType);
    const std::string input = WideToAnsi(item.inputPath);
    const std::string output = WideToAnsi(outputPath);

    std::string error;
    ImageReport report;
    const bool converted = m_tab == TabKind::Compress
                               ? CompressImage(input, output, item.resizePercent, item.quality, error, &report)
                               : ConvertImage(input, output, error, &report);

    auto result = std::make_unique<ConversionResult>();
    static_cast<ConversionItem&>(*result) = item;
    result->outputPath = converted ? AnsiToWide(report.outputPath) : outputPath;
    result->resultCode = converted ? 0 : -1;
    result->failure = report.failure;
    result->errorText = AnsiToWide(error);
    const TabLogNames names = LogNamesFor(m_tab);
    if (!converted)
        WriteLog(3, kLogSource, __LINE__, names.function, names.failureFormat, item.inputPath, result->errorText);
    else if (!error.empty())
        WriteLog(1, kLogSource, __LINE__, names.function, L"%s file=%s warning=%s", names.function, item.inputPath,
                 result->errorText);
    return result;
}
