#pragma once

#include "CUninstMgr.h"
#include "StepProgress.h"

#include "CWinBaseEx.h"
#include "ProcessUtils.h"

#include <memory>
#include <string>

namespace duikit {
class CControlUI;
class CProgressUI;
class CTabLayoutUI;
}  // namespace duikit

// The uninstaller's only window: a farewell page that lets the user keep the
// product, the progress of the uninstall thread and a final page. Only the
// final page's own buttons start the removal of what the running uninstaller
// holds; closing the window any other way leaves that behind. The window
// deletes itself after its last message and ends the message loop.
class CUninstDlg : public CWinBaseEx {
public:
    // folder: the installation to remove, which is the uninstaller's own folder.
    explicit CUninstDlg(std::wstring folder = GetModuleDir());

    const wchar_t* GetWindowClassName() const override { return L"UninstDlg"; }
    std::wstring GetSkinFile() override { return L"UninstDlg.xml"; }
    void InitWindow() override;
    void OnClick(duikit::TNotifyUI& msg) override;

    // The uninstall thread has reported its last step.
    bool IsFinished() const { return m_finished; }
    // For tests, once the window exists: the engine that removes the installation.
    CUninstMgr& GetUninstMgr() { return *m_pUninstMgr; }

protected:
    duikit::LRESULT HandleCustomMessage(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam,
                                        bool& bHandled) override;
    duikit::LRESULT OnSysCommand(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam,
                                 bool& bHandled) override;
    duikit::LRESULT OnDestroy(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam, bool& bHandled) override;
    void OnFinalMessage(duikit::HWND hWnd) override;

private:
    void OnStepProgress(const StepProgress& record);
    void OnFinished();
    void EndAfterUninstall();

    bool m_initialised = false;
    bool m_finished = false;
    duikit::CTabLayoutUI* m_pMainTab = nullptr;
    duikit::CControlUI* m_pCloseBtn = nullptr;
    duikit::CProgressUI* m_pProgress = nullptr;
    duikit::CControlUI* m_pStatus = nullptr;
    std::unique_ptr<CUninstMgr> m_pUninstMgr;
    std::wstring m_folder;
    std::wstring m_version;
    std::wstring m_channel;
    std::wstring m_machineId;
    std::wstring m_reportUrlBase;
};
