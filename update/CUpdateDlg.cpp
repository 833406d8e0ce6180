/*
 * Shows the progress of a background update and restarts the main program when it ends. InitWindow
 * routes the thread's status records into the window's message queue and starts the thread;
 * HandleCustomMessage receives them on the window's side. Success leads to StartMainExe at once,
 * failure by way of a timer, and StartMainExe also begins the self-removal and closes the window.
 * On destruction the thread is stopped, and the object frees itself after the final message.
 */
#include "CUpdateDlg.h"

#include "MainExeCommand.h"
#include "SelfRemoval.h"
#include "UpdateContext.h"

#include "CLog.h"
#include "ModulePath.h"
#include "ProcessUtils.h"

#include "MessageApi.h"
#include "WindowApi.h"
#include "controls/CControlUI.h"

#include <memory>

namespace {

constexpr wchar_t kSource[] = L"UpdateDlg.cpp";
constexpr duikit::UINT kIconResource = 102;
constexpr duikit::UINT_PTR kRestartAfterFailureTimer = 1;

}  // namespace

// m_failureShown has to be declared before m_pUpdateMgr in the class: members are initialised in
// that order, and options is moved from in the last one.
CUpdateDlg::CUpdateDlg(std::wstring mainFolder, UpdateMgrOptions options)
    : m_mainFolder(std::move(mainFolder)),
      m_failureShown(options.failureShown),
      m_pUpdateMgr(std::make_unique<CUpdateMgr>(std::move(options)))
{}

void CUpdateDlg::InitWindow()
{
    const duikit::HWND hwnd = GetHWND();
    // The target captures only the window handle, not this. It has to be set before the thread
    // starts, or early records would have nowhere to go.
    SetUpdateStatusTarget([hwnd](std::unique_ptr<UpdateStatus> status) {
        duikit::PostMessage(hwnd, WM_UPDATE_STATUS, std::move(status));
    });
    SetIcon(kIconResource);
    const duikit::DWORD style = duikit::GetWindowLong(hwnd, duikit::GWL_STYLE);
    // Without these two styles the window can be neither resized nor maximised.
    duikit::SetWindowLong(hwnd, duikit::GWL_STYLE, style & ~(duikit::WS_THICKFRAME | duikit::WS_MAXIMIZEBOX));
    CWinBaseEx::InitWindow();
    // May be null if the skin has no such control; OnUpdateStatus checks before each use.
    m_pStatus = m_pm.FindControl(L"txtStatus");
    SetMainExeDir(m_mainFolder);
    m_pUpdateMgr->StartUpdateThread();
}

duikit::LRESULT CUpdateDlg::HandleCustomMessage(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam,
                                                bool& bHandled)
{
    if (uMsg == WM_UPDATE_STATUS) {
        // The message carries ownership of the record in wParam, so it is freed here once handled.
        const std::unique_ptr<UpdateStatus> status(reinterpret_cast<UpdateStatus*>(wParam));
        bHandled = true;
        OnUpdateStatus(*status);
        return 0;
    }
    if (uMsg == duikit::WM_TIMER && wParam == kRestartAfterFailureTimer) {
        bHandled = true;
        // Stopped first, so that another tick cannot start the program a second time.
        duikit::KillTimer(GetHWND(), kRestartAfterFailureTimer);
        StartMainExe(L"%s 升级失败启动主进程 reason=[%s]");
        return 0;
    }
    return CWinBaseEx::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
}

duikit::LRESULT CUpdateDlg::OnSysCommand(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam,
                                         bool& bHandled)
{
    return CloseOnSystemClose(uMsg, wParam, lParam, bHandled);
}

duikit::LRESULT CUpdateDlg::OnDestroy(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam, bool& bHandled)
{
    // The target is cleared before the thread is stopped, so records it still produces while
    // stopping are not posted to a window that is going away.
    ClearUpdateStatusTarget();
    m_pUpdateMgr->StopUpdateThread();
    duikit::PostQuitMessage(0);
    return CWinBaseEx::OnDestroy(uMsg, wParam, lParam, bHandled);
}

void CUpdateDlg::OnFinalMessage(duikit::HWND hWnd)
{
    CWinBaseEx::OnFinalMessage(hWnd);
    // The kit's windows own themselves: nothing else is left to free the
    // object once the window is gone, and the message loop ends with it.
    delete this;
}

// Download and step records change nothing on screen. After a failure the
// converter starts again as after a success, once the user could read why:
// a refused package must not leave the user without the program.
void CUpdateDlg::OnUpdateStatus(const UpdateStatus& status)
{
    if (status.kind == kUpdateStatusSuccess) {
        if (m_pStatus)
            m_pStatus->SetText(L"升级完成");
        StartMainExe(L"%s 解压升级包成功启动主进程 reason=[%s]");
    } else if (status.kind == kUpdateStatusFailure) {
        if (m_pStatus)
            m_pStatus->SetText(L"升级失败");
        duikit::SetTimer(GetHWND(), kRestartAfterFailureTimer, static_cast<duikit::UINT>(m_failureShown.count()));
    }
}

void CUpdateDlg::StartMainExe(const wchar_t* logFormat)
{
    static constexpr wchar_t kFunction[] = L"CUpdateDlg::StartMainExe";
    ShowWindow(false);
    const std::wstring commandLine = MainExeCommandLine(m_mainFolder);
    WriteLog(1, kSource, __LINE__, kFunction, logFormat, kFunction, commandLine);
    LaunchProcess(commandLine);
    // A failed self-removal is only logged; the main program has been launched by then and the
    // window closes all the same.
    if (!StartSelfRemoval(platform::GetModulePath(), m_mainFolder))
        WriteLog(3, kSource, __LINE__, kFunction, L"%s 未能删除升级程序 strExe=[%s]", kFunction,
                 platform::GetModulePath());
    Close();
}
