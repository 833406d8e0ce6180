#pragma once

#include "CHttpMgr.h"
#include "CUninstDlg.h"

#include "ProductKey.h"
#include "Shortcut.h"

#include "TempDir.h"
#include "TextEncoding.h"

#include "CPaintManagerUI.h"
#include "CWndShadow.h"
#include "InputSimulation.h"
#include "KitConstants.h"
#include "MessageApi.h"
#include "MessagePump.h"
#include "WindowApi.h"
#include "controls/CTabLayoutUI.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// The uninstaller window over an installation folder of its own, titled as
// Uninst.exe titles it. Its uninstallations end no program and take down
// desktop entries only in folders of the test's own (the tests may run as
// root, whose applications folder is the system's).
class UninstWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CWinBaseEx::SetProgram(SkinProgram::Uninst);
        duikit::CWndShadow::Initialize(nullptr);
        OpenWindow();
    }
    void TearDown() override
    {
        // A report still on its way would outlive the test and its network state.
        EXPECT_TRUE(duikit::PumpMessagesUntil([] { return CHttpMgr::Instance()->RunningRequestCount() == 0; }, 20000))
            << "a report never ended";
        CloseWindow();
        CWinBaseEx::SetProgram(SkinProgram::Pictavo);
    }

    static std::wstring Title() { return ReadAppName() + L"卸载程序"; }

    void OpenWindow()
    {
        m_window = new CUninstDlg(m_installation.path().wstring());
        m_hwnd = m_window->Create(nullptr, Title().c_str(), 0x10CF0000, 0x60000, 0, 0, 710, 470);
        ASSERT_NE(m_hwnd, nullptr);
        CUninstMgr& manager = m_window->GetUninstMgr();
        manager.SetProgramsToEnd({});
        manager.SetShortcutFolders(Folders());
        duikit::ShowWindow(m_hwnd, duikit::SW_SHOWNORMAL);
    }
    void CloseWindow()
    {
        if (duikit::IsWindow(m_hwnd))
            duikit::DestroyWindow(m_hwnd);
        duikit::PumpPendingMessages();
    }

    ShortcutFolders Folders() const
    {
        std::filesystem::create_directories(m_places / "desktop");
        std::filesystem::create_directories(m_places / "applications");
        return {platform::Utf8ToWide((m_places / "desktop").string()),
                platform::Utf8ToWide((m_places / "applications").string())};
    }
    duikit::CControlUI* Control(const wchar_t* name) { return m_window->GetPaintManager().FindControl(name); }
    int Page() { return static_cast<duikit::CTabLayoutUI*>(Control(L"mainTab"))->GetCurSel(); }
    void Click(const wchar_t* name) { ASSERT_TRUE(duikit::SimulateClickOn(m_hwnd, name)) << "clicking " << name; }

    TempDir m_installation;
    TempDir m_places;
    CUninstDlg* m_window = nullptr;
    duikit::HWND m_hwnd = nullptr;
};
