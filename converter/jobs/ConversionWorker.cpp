#include "ConversionWorker.h"

#include "CLog.h"
#include "ConversionEngine.h"
#include "OutputPath.h"
#include "StringUtils.h"

#include <cerrno>

std::atomic<bool> g_ExitFlag{false};

namespace {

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

void ConversionWorker::StartConversion(const std::vector<ConversionItem>& items, const std::wstring& outputFolder)
{
    m_stop = false;
    m_queue.Fill(items, outputFolder);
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
        bool last = false;
        if (!m_queue.TakeFirst(item, outputFolder, last))
            return !g_ExitFlag;
        m_sink(Convert(item, outputFolder, last));
        if (g_ExitFlag)
            return false;
    }
}

std::unique_ptr<ConversionResult> ConversionWorker::Convert(const ConversionItem& item,
                                                            const std::wstring& outputFolder, bool last) const
{
    const std::wstring outputPath = BuildOutputPath(outputFolder, item.inputPath, item.outputType);
    std::string input = WideToAnsi(item.inputPath);
    // A PSD holds the merged picture first and its layers after it.
    if (m_tab == TabKind::Normal && item.typeLabel == L"psd")
        input += "[0]";
    const std::string output = WideToAnsi(outputPath);

    std::string error;
    const bool converted = m_tab == TabKind::Compress
                               ? CompressImage(input, output, item.resizePercent, item.quality, error)
                               : ConvertImage(input, output, error);

    auto result = std::make_unique<ConversionResult>();
    static_cast<ConversionItem&>(*result) = item;
    result->outputPath = outputPath;
    result->resultCode = converted ? 0 : -1;
    result->last = last ? 1 : 0;
    if (!converted) {
        result->errorText = AnsiToWide(error);
        const TabLogNames names = LogNamesFor(m_tab);
        WriteLog(3, kLogSource, __LINE__, names.function, names.failureFormat, item.inputPath, result->errorText);
    }
    return result;
}
