#pragma once

#include "CLineListUI.h"
#include "CMainDlg.h"
#include "TempDir.h"

#include "controls/CControlUI.h"
#include "shell/FileDialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// A real main window on the embedded skin, with its config.ini and output
// folder in a temporary folder and the file dialogs, folder picker and
// browser answered by the test.
class MainWindowTest : public ::testing::Test {
protected:
    static constexpr int kDeadlineMs = 60000;

    void SetUp() override;
    void TearDown() override;

    CConversionTab& Tab(TabKind tab) { return window->GetTab(tab); }
    duikit::CControlUI* Control(const std::wstring& name) const;
    // Folder for the test's input files.
    std::filesystem::path Inputs() const { return temp / "in put 输入"; }
    // The names the tab's rows show, top to bottom.
    std::vector<std::wstring> RowNames(TabKind tab);
    // The named control inside row index of the tab's list.
    duikit::CControlUI* RowPart(TabKind tab, int index, const std::wstring& name);
    // Ids of the tab's rows, top to bottom, and of its items in list order.
    std::vector<int> RowIds(TabKind tab);
    std::vector<int> ItemIds(TabKind tab);
    // Texts of the toasts open now.
    std::vector<std::wstring> OpenToastTexts() const;
    void CloseToasts();
    // Answers the next open-file dialogs with paths and records each request.
    void AnswerOpenDialogWith(std::vector<std::wstring> paths);
    void AnswerFolderPickerWith(std::wstring folder);
    // Pumps until the tab is idle again; false at the deadline.
    bool WaitUntilIdle(TabKind tab);

    TempDir temp;
    std::filesystem::path output;
    std::wstring configPath;
    CMainDlg* window = nullptr;
    duikit::HWND hwnd = nullptr;
    std::vector<duikit::TOpenFileRequest> openRequests;
    std::vector<std::wstring> opened;
};

std::wstring Wide(const std::filesystem::path& path);
