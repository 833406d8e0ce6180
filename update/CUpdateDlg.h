#pragma once

#include "CUpdateMgr.h"
#include "UpdateStatus.h"

#include "CWinBaseEx.h"

#include <chrono>
#include <memory>
#include <string>

namespace duikit {
class CControlUI;
}

// The updater's only window: a small translucent bar saying that an upgrade
// is running. It starts the update thread once it exists, restarts the
// converter when the thread reports success (at once) or failure (after
// showing it), and comes to the front when a second updater is started. Closing it stops the update thread; a copy in
// progress is undone first. The window deletes itself after its last message
// and ends the message loop.
class CUpdateDlg : public CWinBaseEx {
public:
    explicit CUpdateDlg(std::wstring mainFolder, UpdateMgrOptions options = {});

    const wchar_t* GetWindowClassName() const override { return L"UpdateDlg"; }
    std::wstring GetSkinFile() override { return L"UpdateDlg.xml"; }
    void InitWindow() override;

protected:
    duikit::LRESULT HandleCustomMessage(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam,
                                        bool& bHandled) override;
    duikit::LRESULT OnSysCommand(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam,
                                 bool& bHandled) override;
    duikit::LRESULT OnDestroy(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam, bool& bHandled) override;
    void OnFinalMessage(duikit::HWND hWnd) override;

private:
    void OnUpdateStatus(const UpdateStatus& status);
    // logFormat: the log line, given the function name and the command line.
    void StartMainExe(const wchar_t* logFormat);

    std::wstring m_mainFolder;
    std::chrono::milliseconds m_failureShown;
    duikit::CControlUI* m_pStatus = nullptr;
    std::unique_ptr<CUpdateMgr> m_pUpdateMgr;
};
