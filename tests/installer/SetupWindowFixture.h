#pragma once

#include "CHttpMgr.h"
#include "CMsgBoxDlg.h"
#include "CSetupDlg.h"
#include "PackageDescription.h"
#include "ProbeWindow.h"

#include "TempDir.h"

#include "CPaintManagerUI.h"
#include "CWndShadow.h"
#include "InputSimulation.h"
#include "MessageApi.h"
#include "MessagePump.h"
#include "WindowApi.h"
#include "controls/CTabLayoutUI.h"
#include "detail/CWindowTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// The installer window over a package folder of its own, and a hand that
// answers every message box over it with a chosen button and notes what the
// box said.
class SetupWindowTest : public ::testing::Test {
protected:
    struct BoxSeen {
        std::wstring title;
        std::wstring text;
    };

    void SetUp() override
    {
        CWinBaseEx::SetProgram(SkinProgram::Setup);
        duikit::CWndShadow::Initialize(nullptr);
        SetPackageFolder(m_package.path().wstring());
        // As Setup.exe does: the installer's own libraries are copied by relative names.
        m_formerFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_package.path());
        m_boxCloser.Create(nullptr, L"box closer", duikit::WS_POPUP, 0, 0, 0, 10, 10);
        m_boxCloser.onMessage = [this](duikit::UINT msg, duikit::WPARAM, duikit::LPARAM) {
            if (msg == duikit::WM_TIMER)
                AnswerBoxes();
            return std::optional<duikit::LRESULT>();
        };
        duikit::SetTimer(m_boxCloser, 1, 20);
        OpenWindow();
    }
    void TearDown() override
    {
        // A report still on its way would outlive the test and its network state.
        EXPECT_TRUE(duikit::PumpMessagesUntil([] { return CHttpMgr::Instance()->RunningRequestCount() == 0; }, 20000))
            << "a report never ended";
        CloseWindow();
        if (duikit::IsWindow(m_boxCloser))
            duikit::DestroyWindow(m_boxCloser);
        duikit::PumpPendingMessages();
        CWinBaseEx::SetProgram(SkinProgram::Pictavo);
        std::filesystem::current_path(m_formerFolder);
    }

    // A package as the installer is delivered: the window kit beside it and a
    // payload whose programs only say that they ran.
    void WritePackage()
    {
        std::filesystem::copy_file(PICTAVO_DUIKIT_LIBRARY, m_package / "libduikit.so");
        const std::filesystem::path payload = m_package / "VelaInstaller";
        std::filesystem::create_directories(payload / "plugins");
        for (const char* program : {"Pictavo.exe", "Uninst.exe", "Update.exe"}) {
            WriteTextFile(payload / program, "#!/bin/sh\nexit 0\n");
            std::filesystem::permissions(payload / program, std::filesystem::perms::owner_all);
        }
        WriteTextFile(payload / "icon.ico", "an icon");
        WriteTextFile(payload / "plugins" / "readme.txt", "a nested file");
    }

    void OpenWindow()
    {
        // A window destroyed before leaves the kit quitting, which would end a
        // message box's loop at once: quit for sure, then let a loop end.
        duikit::PumpPendingMessages();
        duikit::PostQuitMessage(0);
        duikit::PumpPendingMessages();
        duikit::CPaintManagerUI::MessageLoop();
        m_window = new CSetupDlg;
        m_hwnd = m_window->Create(nullptr, GetSetupTitle().c_str(), 0x10CF0000, 0x60000, 0, 0, 710, 470);
        ASSERT_NE(m_hwnd, nullptr);
        duikit::ShowWindow(m_hwnd, duikit::SW_SHOWNORMAL);
    }
    void CloseWindow()
    {
        if (duikit::IsWindow(m_hwnd))
            duikit::DestroyWindow(m_hwnd);
        duikit::PumpPendingMessages();
    }

    void AnswerBoxes()
    {
        for (duikit::HWND owned : duikit::GetOwnedWindows(m_hwnd)) {
            auto* box = dynamic_cast<CMsgBoxDlg*>(duikit::detail::CWindowTable::Instance().Window(owned));
            if (!box || !duikit::IsWindowVisible(owned))
                continue;
            auto& pm = box->GetPaintManager();
            m_boxes.push_back({pm.FindControl(L"msgTitleLabel")->GetText(), pm.FindControl(L"msgLabel")->GetText()});
            duikit::SimulateClickOn(owned, m_boxAnswer);
        }
    }

    duikit::CControlUI* Control(const wchar_t* name) { return m_window->GetPaintManager().FindControl(name); }
    int Page() { return static_cast<duikit::CTabLayoutUI*>(Control(L"mainTab"))->GetCurSel(); }
    duikit::SIZE ClientSize()
    {
        duikit::RECT client{};
        duikit::GetClientRect(m_hwnd, &client);
        return {client.right - client.left, client.bottom - client.top};
    }
    void Click(const wchar_t* name) { ASSERT_TRUE(duikit::SimulateClickOn(m_hwnd, name)) << "clicking " << name; }

    TempDir m_package;
    std::filesystem::path m_formerFolder;
    ProbeWindow m_boxCloser;
    std::wstring m_boxAnswer = L"btnSingleOk";
    std::vector<BoxSeen> m_boxes;
    CSetupDlg* m_window = nullptr;
    duikit::HWND m_hwnd = nullptr;
};
