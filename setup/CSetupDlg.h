#pragma once

#include "CInstallMgr.h"
#include "StepProgress.h"

#include "CWinBaseEx.h"

#include <memory>
#include <string>

namespace duikit {
class CCheckBoxUI;
class CControlUI;
class CEditUI;
class CProgressUI;
class CTabLayoutUI;
}  // namespace duikit

// The installer's only window: welcome with the optional folder strip, the
// licence agreement, the progress of the install thread and the finish page
// that starts the installed converter. It settles the installation folder,
// asks before installing over an existing installation, and sends the install
// report. The window deletes itself after its last message and ends the
// message loop; closing it at any time stops the installation.
class CSetupDlg : public CWinBaseEx {
public:
    CSetupDlg();

    const wchar_t* GetWindowClassName() const override { return L"SetupDlg"; }
    std::wstring GetSkinFile() override { return L"SetupDlg.xml"; }
    void InitWindow() override;
    void OnClick(duikit::TNotifyUI& msg) override;

    void ShowPage(int page);
    // The folder chosen so far; the default one when nothing is chosen yet.
    const std::wstring& GetInstallPath();

protected:
    duikit::LRESULT HandleCustomMessage(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam,
                                        bool& bHandled) override;
    duikit::LRESULT OnSysCommand(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam,
                                 bool& bHandled) override;
    duikit::LRESULT OnDestroy(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam, bool& bHandled) override;
    void OnFinalMessage(duikit::HWND hWnd) override;

private:
    void OnInstallClicked();
    void OnStartExeClicked();
    void OnSelectPathClicked();
    void LoadAgreement();
    void OnStepProgress(const StepProgress& record);
    // The invalid-folder box; the edit gets the folder chosen before.
    void RefuseFolder();
    // False when the user declines installing over an existing installation.
    bool ConfirmOverExistingInstallation();
    // False (after saying why) when the payload's programs could not start here.
    bool PayloadCanRun();

    bool m_initialised = false;
    bool m_extended = false;
    duikit::CTabLayoutUI* m_pMainTab = nullptr;
    duikit::CControlUI* m_pCloseBtn = nullptr;
    duikit::CControlUI* m_pMinBtn = nullptr;
    duikit::CEditUI* m_pEditPath = nullptr;
    duikit::CCheckBoxUI* m_pCkOk = nullptr;
    duikit::CProgressUI* m_pProgress = nullptr;
    duikit::CControlUI* m_pBtnExtend = nullptr;
    duikit::CControlUI* m_pLayoutPath = nullptr;
    std::wstring m_installDir;
    std::unique_ptr<CInstallMgr> m_pInstallMgr;
};
