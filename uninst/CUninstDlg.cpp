#include "CUninstDlg.h"

#include "ConfigFile.h"
#include "HttpResultWindow.h"
#include "ProductKey.h"
#include "UninstallReport.h"

#include "CLog.h"

#include "MessageApi.h"
#include "WindowApi.h"
#include "controls/CProgressUI.h"
#include "controls/CTabLayoutUI.h"

#include <chrono>
#include <thread>

namespace {

constexpr wchar_t kSource[] = L"UninstDlg.cpp";
constexpr int kPageFarewell = 0;
constexpr int kPageProgress = 1;
constexpr int kPageFinal = 2;
constexpr int kLastStep = 100;
// Gives the report's request that much head start before the user can end the process.
constexpr auto kReportHeadStart = std::chrono::milliseconds(1000);

}  // namespace

CUninstDlg::CUninstDlg(std::wstring folder) : m_folder(std::move(folder)) {}

void CUninstDlg::InitWindow()
{
    const duikit::HWND hwnd = GetHWND();
    const duikit::DWORD style = duikit::GetWindowLong(hwnd, duikit::GWL_STYLE);
    duikit::SetWindowLong(hwnd, duikit::GWL_STYLE, style & ~(duikit::WS_THICKFRAME | duikit::WS_MAXIMIZEBOX));
    CWinBaseEx::InitWindow();
    m_pMainTab = static_cast<duikit::CTabLayoutUI*>(m_pm.FindControl(L"mainTab"));
    m_pCloseBtn = m_pm.FindControl(L"closeBtn");
    m_pProgress = static_cast<duikit::CProgressUI*>(m_pm.FindControl(L"uninstProgress"));
    m_pStatus = m_pm.FindControl(L"txtStatus");

    m_pProgress->SetValue(0);
    m_pStatus->SetText(L"等待卸载...");
    m_pUninstMgr = std::make_unique<CUninstMgr>([hwnd](std::unique_ptr<StepProgress> record) {
        duikit::PostMessage(hwnd, WM_STEP_PROGRESS, std::move(record));
    });
    // Read before anything is removed: config.ini goes with the installation.
    const std::wstring configPath = ConfigPathIn(m_folder);
    const InstalledIdentity identity = ReadInstalledIdentity(configPath);
    m_version = identity.version;
    m_channel = identity.channel;
    m_machineId = identity.machineId;
    m_reportUrlBase = ReadReportUrlBase(configPath);
    m_pUninstMgr->SetFolder(m_folder);
    m_pMainTab->SelectItem(kPageFarewell);
    m_initialised = true;
}

void CUninstDlg::OnClick(duikit::TNotifyUI& msg)
{
    const std::wstring& name = msg.pSender->GetName();
    if (name == L"btnUnInstall") {
        m_pMainTab->SelectItem(kPageProgress);
        m_pUninstMgr->BeginUnInstallThread();
    } else if (name == L"btnCancel")
        Close();
    else if (name == L"closeBtn" || name == L"btnOver")
        EndAfterUninstall();
    else if (name == L"minBtn")
        SendMessage(duikit::WM_SYSCOMMAND, duikit::SC_MINIMIZE);
}

// Before the uninstallation has finished there is nothing to remove after
// the uninstaller: the window only closes.
void CUninstDlg::EndAfterUninstall()
{
    static constexpr wchar_t kFunction[] = L"CUninstDlg::EndAfterUninstall";
    if (m_finished && !m_pUninstMgr->StartSelfRemoval())
        WriteLog(3, kSource, __LINE__, kFunction, L"%s 未能启动自删除脚本 dir=[%s]", kFunction, m_folder);
    Close();
}

duikit::LRESULT CUninstDlg::HandleCustomMessage(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam,
                                                bool& bHandled)
{
    if (uMsg == WM_STEP_PROGRESS) {
        const std::unique_ptr<StepProgress> record(reinterpret_cast<StepProgress*>(wParam));
        bHandled = true;
        OnStepProgress(*record);
        return 0;
    }
    if (uMsg == WM_HTTP_RESULT) {
        // Nobody waits for the report's reply.
        std::unique_ptr<HttpResult> released(reinterpret_cast<HttpResult*>(wParam));
        bHandled = true;
        return 0;
    }
    return CWinBaseEx::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
}

void CUninstDlg::OnStepProgress(const StepProgress& record)
{
    m_pProgress->SetValue(record.step);
    m_pStatus->SetText(record.text);
    if (record.status == 0 && record.step == kLastStep)
        OnFinished();
}

void CUninstDlg::OnFinished()
{
    static constexpr wchar_t kVersionId[] = L"0";
    SendUninstallReport(HttpResultsToWindow(GetHWND()), m_reportUrlBase, kVersionId, m_version, m_channel, m_machineId);
    std::this_thread::sleep_for(kReportHeadStart);
    m_finished = true;
    m_pMainTab->SelectItem(kPageFinal);
    // A folder that held the user's own files is kept: the user must not look for them in vain.
    m_pm.FindControl(L"txtKept")->SetVisible(m_pUninstMgr->KeptForeignFiles());
}

// Alt+F4 and the desktop's close: the window goes, and whatever the
// uninstallation left stays, also on the final page.
duikit::LRESULT CUninstDlg::OnSysCommand(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam,
                                         bool& bHandled)
{
    return CloseOnSystemClose(uMsg, wParam, lParam, bHandled);
}

duikit::LRESULT CUninstDlg::OnDestroy(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam, bool& bHandled)
{
    // Waits for a running uninstallation; its last records are freed by the kit.
    m_pUninstMgr.reset();
    duikit::PostQuitMessage(0);
    return CWinBaseEx::OnDestroy(uMsg, wParam, lParam, bHandled);
}

void CUninstDlg::OnFinalMessage(duikit::HWND hWnd)
{
    CWinBaseEx::OnFinalMessage(hWnd);
    // The kit's windows own themselves: nothing else is left to free the
    // object once the window is gone.
    delete this;
}
