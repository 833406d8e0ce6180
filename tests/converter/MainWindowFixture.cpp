/*
 * Builds a real main window for a test, drives it and takes it down again. SetUp writes config.ini
 * before it creates the window, which is given that path. The file dialogs, the folder picker and
 * the browser are replaced by handlers that answer for the user and, in part, record what was
 * asked. The row helpers read what the list displays, while ItemIds reads the tab's own items, so
 * a test can compare the two. TearDown destroys the window and then removes the handlers.
 */
#include "MainWindowFixture.h"

#include "CTipsDlg.h"
#include "ConversionWorker.h"
#include "MessageApi.h"
#include "MessagePump.h"
#include "Profile.h"
#include "StringUtils.h"
#include "WindowApi.h"
#include "controls/CLabelUI.h"
#include "shell/ShellOpen.h"

using namespace duikit;

// Paths are UTF-8 bytes whatever the locale, as the converter reads them.
std::wstring Wide(const std::filesystem::path& path)
{
    return AnsiToWide(path.string());
}

void MainWindowTest::SetUp()
{
    // A global that outlives the single test, so it is cleared here and again in TearDown.
    g_ExitFlag = false;
    output = temp / "Out Folder 输出";
    std::filesystem::create_directories(output);
    std::filesystem::create_directories(Inputs());
    configPath = Wide(temp / "config.ini");
    platform::WriteProfileString(L"CONFIG", L"out_dir", Wide(output), configPath);
    // The window reports a first start and may open service pages: keep all of it on this machine.
    platform::WriteProfileString(L"Config", L"service_host", L"127.0.0.1:9", configPath);
    platform::WriteProfileString(L"Config", L"install_stattistics", L"0", configPath);
    SetShellOpenHandler([this](const std::wstring& target) {
        opened.push_back(target);
        return true;
    });
    window = new CMainDlg(configPath);
    hwnd = window->Create(nullptr, L"Pictavo", 0x10CF0000, 0x00060000, 0, 0, 720, 470);
    ASSERT_NE(hwnd, nullptr) << "the skin has no usable MainDlg.xml";
    window->ShowWindow(true, true);
}

void MainWindowTest::TearDown()
{
    CloseToasts();
    if (IsWindow(hwnd))
        DestroyWindow(hwnd);
    PumpPendingMessages();
    // Handlers set by the tests capture this fixture, so they are replaced with empty ones before
    // it is destroyed, and only after the pending messages have run.
    SetOpenFileDialogAnswer({});
    SetFolderDialogAnswer({});
    SetShellOpenHandler({});
    g_ExitFlag = false;
}

CControlUI* MainWindowTest::Control(const std::wstring& name) const
{
    return window->GetPaintManager().FindControl(name);
}

std::vector<std::wstring> MainWindowTest::RowNames(TabKind tab)
{
    std::vector<std::wstring> names;
    CLineListUI* list = Tab(tab).GetList();
    for (int i = 0; i < list->GetCount(); ++i)
        names.push_back(RowPart(tab, i, L"file_name")->GetText());
    return names;
}

// Part names such as file_name repeat in each row, so the search starts at the row's own control
// and not at the window.
CControlUI* MainWindowTest::RowPart(TabKind tab, int index, const std::wstring& name)
{
    CLineListUI* list = Tab(tab).GetList();
    return window->GetPaintManager().FindSubControlByName(list->GetItemAt(index), name);
}

std::vector<int> MainWindowTest::RowIds(TabKind tab)
{
    std::vector<int> ids;
    CLineListUI* list = Tab(tab).GetList();
    for (int i = 0; i < list->GetCount(); ++i)
        ids.push_back(list->GetRowItem(i)->id);
    return ids;
}

std::vector<int> MainWindowTest::ItemIds(TabKind tab)
{
    std::vector<int> ids;
    for (const auto& item : Tab(tab).GetItems())
        ids.push_back(item->id);
    return ids;
}

// A toast without a tipsLabel control is left out, so the result can be shorter than the list of
// open toasts.
std::vector<std::wstring> MainWindowTest::OpenToastTexts() const
{
    std::vector<std::wstring> texts;
    for (CTipsDlg* tip : GetOpenTips())
        if (CControlUI* label = tip->GetPaintManager().FindControl(L"tipsLabel"))
            texts.push_back(label->GetText());
    return texts;
}

void MainWindowTest::CloseToasts()
{
    CloseAllTips();
    PumpPendingMessages();
}

// The handler keeps its own copy of paths and answers each dialog the same way until it is
// replaced or TearDown removes it.
void MainWindowTest::AnswerOpenDialogWith(std::vector<std::wstring> paths)
{
    SetOpenFileDialogAnswer([this, paths](const TOpenFileRequest& request, std::vector<std::wstring>& chosen) {
        openRequests.push_back(request);
        chosen = paths;
        return true;
    });
}

void MainWindowTest::AnswerFolderPickerWith(std::wstring folder)
{
    SetFolderDialogAnswer([folder](const TFolderRequest&, std::wstring& chosen) {
        chosen = folder;
        return true;
    });
}

bool MainWindowTest::WaitUntilIdle(TabKind tab)
{
    return PumpMessagesUntil([&] { return !Tab(tab).IsBusy(); }, kDeadlineMs);
}
