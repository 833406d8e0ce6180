/*
 * Drives the uninstaller window by clicks, close commands and posted step records, and checks its
 * page, status line and progress bar and what is left on disk. The base fixture opens a window
 * before each test body, over a folder that is still empty; MakeInstallation fills that folder and
 * writes the records. Tests that depend on what the window reads while opening therefore close it,
 * prepare the installation and open it again. The uninstallation and its report run beside the
 * message loop, so their results are awaited by pumping messages.
 */
#include "UninstWindowFixture.h"

#include "TreeSnapshot.h"

#include "Base64.h"
#include "ConfigFile.h"
#include "InstallManifest.h"
#include "LocalHttpServer.h"
#include "PrivatePlaces.h"

#include "TextEncoding.h"

#include "controls/CContainerUI.h"
#include "controls/CProgressUI.h"

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace duikit;
namespace fs = std::filesystem;

constexpr int kWaitMs = 20000;

// Every text shown on one page of the page control, in layout order.
void CollectTexts(CControlUI* control, std::vector<std::wstring>& texts)
{
    // The control's own text goes before its children's, so the expected lists read from the
    // outside in. Visibility is not asked: the hidden kept-folder line is collected on page 2 too.
    if (!control->GetText().empty())
        texts.push_back(control->GetText());
    if (auto* container = dynamic_cast<CContainerUI*>(control))
        for (int i = 0; i < container->GetCount(); ++i)
            CollectTexts(container->GetItemAt(i), texts);
}

class UninstDlgTest : public UninstWindowTest {
protected:
    std::vector<std::wstring> TextsOnPage(int page)
    {
        std::vector<std::wstring> texts;
        CollectTexts(static_cast<CTabLayoutUI*>(Control(L"mainTab"))->GetItemAt(page), texts);
        return texts;
    }
    int Progress() { return static_cast<CProgressUI*>(Control(L"uninstProgress"))->GetValue(); }
    std::wstring Status() { return Control(L"txtStatus")->GetText(); }

    void PostRecord(int step, int status, const std::wstring& text)
    {
        auto record = std::make_unique<StepProgress>();
        record->step = step;
        record->status = status;
        record->text = text;
        // The record is handed over with the message. The pump below then empties the window's
        // queue, so the caller can check the page as soon as this returns.
        ASSERT_TRUE(PostMessage(m_hwnd, WM_STEP_PROGRESS, std::move(record)));
        ASSERT_TRUE(PumpMessagesUntil([this] { return GetQueuedMessageCount(m_hwnd) == 0; }, kWaitMs));
    }

    // The installation this uninstaller was installed with, recorded as the
    // installer records it; the key store has no machine id, config.ini has.
    void MakeInstallation(bool withUserFile)
    {
        const fs::path& folder = m_installation.path();
        fs::create_directories(folder);  // an uninstallation before may have taken it
        const std::vector<std::string> payload = {"Pictavo.exe", "Update.exe", "libduikit.so", "icon.ico"};
        for (const std::string& name : payload)
            WriteTextFile(folder / name, "installed " + name);
        ASSERT_EQ(WriteInstallManifest(folder.wstring(), payload), 0);
        ASSERT_TRUE(WriteConfigMachineId(ConfigPathIn(folder.wstring()), L"3f2a9c0d"));
        ASSERT_TRUE(WriteProductRecord({L"1.0.0.2", L"store7", folder.wstring(), L"Pictavo"}));
        // Written after the manifest and not listed in it, so the uninstallation takes it for the
        // user's file and keeps the folder for it.
        if (withUserFile)
            WriteTextFile(folder / "my-photo.jpg", "the user's own picture");
    }

    // Clicks "直接卸载" and waits for the final page.
    void Uninstall()
    {
        Click(L"btnUnInstall");
        EXPECT_EQ(Page(), 1) << "the progress page comes at once";
        // IsFinished turns true on the successful record of the last step, which arrives through
        // the message loop; without pumping this would wait in vain.
        ASSERT_TRUE(PumpMessagesUntil([this] { return m_window->IsFinished(); }, kWaitMs));
    }

    static fs::path ScriptPath() { return platform::WideToUtf8(SelfRemovalScriptPath()); }
};

TEST_F(UninstDlgTest, OpensFixedSizeOnTheFarewellPageWaitingForTheUser)
{
    RECT client{};
    ASSERT_TRUE(GetClientRect(m_hwnd, &client));
    EXPECT_EQ(client.right - client.left, 640);
    EXPECT_EQ(client.bottom - client.top, 400);
    EXPECT_EQ(GetWindowLong(m_hwnd, GWL_STYLE) & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0u);
    EXPECT_EQ(Page(), 0);
    EXPECT_EQ(Progress(), 0);
    EXPECT_EQ(Status(), L"等待卸载...");
    EXPECT_FALSE(m_window->IsFinished());
    EXPECT_TRUE(Control(L"closeBtn")->IsVisible());
}

TEST_F(UninstDlgTest, EachPageShowsItsTexts)
{
    const struct {
        int page;
        std::vector<std::wstring> texts;
    } pages[] = {
        {0, {L"真的要离开吗？要不要再想想", L"直接卸载", L"再试试看"}},
        {1, {L"再见，期待下次更好的相遇", L"等待卸载..."}},
        {2, {L"再见，期待下次更好的相遇", L"卸载完成", L"安装目录中有非本软件安装的文件，已保留该目录"}},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        EXPECT_EQ(TextsOnPage(p.page), p.texts);
    }
    EXPECT_EQ(Control(L"btnUnInstall")->GetText(), L"直接卸载");
    EXPECT_EQ(Control(L"btnCancel")->GetText(), L"再试试看");
    EXPECT_EQ(Control(L"btnOver")->GetText(), L"卸载完成");
    EXPECT_FALSE(Control(L"txtKept")->IsVisible()) << "the kept-folder line waits for the engine's answer";
}

TEST_F(UninstDlgTest, GivingItAnotherTryClosesAndRemovesNothing)
{
    MakeInstallation(false);
    const auto before = SnapshotTree(m_installation.path());
    Click(L"btnCancel");
    // Closing waits for an uninstall thread, so nothing can still be at work once the window is gone.
    ASSERT_TRUE(PumpMessagesUntil([this] { return !IsWindow(m_hwnd); }, kWaitMs));
    EXPECT_EQ(SnapshotTree(m_installation.path()), before);
    EXPECT_EQ(ReadInstallDir(), m_installation.path().wstring()) << "the product key stays";
    EXPECT_FALSE(fs::exists(ScriptPath())) << "no self-removal";
}

// Only a successful record of the last step finishes the uninstallation.
TEST_F(UninstDlgTest, RecordsMoveTheBarAndTheStatusUntilTheLastStep)
{
    // No button is clicked here, so page 0 stays selected through the steps. The pair at the end
    // is what matters: 100 with status -1 still moves the bar and the status line, but the page
    // stays 0 and IsFinished false; 100 with status 0 selects page 2.
    const struct {
        int step;
        int status;
        std::wstring text;
        int page;
    } records[] = {
        {5, 0, L"开始卸载", 0},        {30, 0, L"卸载驱动", 0}, {60, 0, L"删除快捷方式", 0}, {70, 0, L"移除防火墙", 0},
        {80, 0, L"删除注册表信息", 0}, {90, 0, L"删除文件", 0}, {100, -1, L"失败的记录", 0}, {100, 0, L"卸载完成", 2},
    };
    for (const auto& r : records) {
        SCOPED_TRACE(testing::Message() << r.step << " " << r.status);
        PostRecord(r.step, r.status, r.text);
        EXPECT_EQ(Progress(), r.step);
        EXPECT_EQ(Status(), r.text);
        EXPECT_EQ(Page(), r.page);
        EXPECT_EQ(m_window->IsFinished(), r.page == 2);
    }
}

TEST_F(UninstDlgTest, UninstallingRunsTheEngineToTheFinalPage)
{
    MakeInstallation(false);
    Uninstall();
    EXPECT_EQ(Page(), 2);
    EXPECT_EQ(Progress(), 100);
    EXPECT_EQ(Status(), L"卸载完成");
    EXPECT_TRUE(IsWindowVisible(m_hwnd)) << "the window waits for the user";
    EXPECT_FALSE(fs::exists(m_installation / "Pictavo.exe"));
}

// The report names what the installation recorded, read when the window
// opened: the uninstallation removes config.ini before its last step.
TEST_F(UninstDlgTest, TheReportCarriesTheRecordedValuesAndTheFilesMachineId)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.Start());
    // The window from SetUp opened over an empty folder and knows none of the values written next,
    // so it is replaced by one opened after them.
    CloseWindow();
    MakeInstallation(false);
    const std::wstring base = platform::Utf8ToWide(server.BaseUrl()) + L"/Soft/Sys/Uninstall?src=pc";
    ASSERT_TRUE(WriteReportUrlBase(ConfigPathIn(m_installation.path().wstring()), base));
    OpenWindow();
    Uninstall();
    // The report is sent apart from the step records, so a finished window does not mean that the
    // server has it yet.
    ASSERT_TRUE(PumpMessagesUntil([&] { return !server.Requests().empty(); }, kWaitMs)) << "no report arrived";

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/Soft/Sys/Uninstall");
    // The base address already carries src=pc; the report's own parameters have to join that
    // query, not replace it.
    EXPECT_EQ(requests[0].query, (std::map<std::string, std::string>{
                                     {"src", "pc"}, {"versionid", "0"}, {"version", "1.0.0.2"}, {"qudao", "store7"}}));
    // The body is compared as text after Base64, so the order of the keys and the closing line
    // break count as much as the values.
    const std::string json =
        R"({"channel":"store7","ins_type":2,"machineid":"3f2a9c0d","version":"1.0.0.2","versionid":"0"})"
        "\n";
    EXPECT_EQ(requests[0].body,
              "info=" + Base64Encode(reinterpret_cast<const unsigned char*>(json.data()), json.size()));
}

// Only the final page's own buttons remove what the running uninstaller
// holds; Alt+F4 or the desktop's close leave it, as does closing early.
TEST_F(UninstDlgTest, OnlyTheFinalPagesButtonsStartTheSelfRemoval)
{
    enum class Stage { Farewell, Uninstalling, Final };
    const struct {
        const char* name;
        Stage stage;
        const wchar_t* click;  // nullptr: the close command of Alt+F4
        bool selfRemoval;
    } cases[] = {
        {"btnOver on the final page", Stage::Final, L"btnOver", true},
        {"closeBtn on the final page", Stage::Final, L"closeBtn", true},
        {"Alt+F4 on the final page", Stage::Final, nullptr, false},
        {"closeBtn while uninstalling", Stage::Uninstalling, L"closeBtn", false},
        {"closeBtn before uninstalling", Stage::Farewell, L"closeBtn", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with nothing left over: the first two leave a script behind, which
        // would make the later cases that expect none fail. The window opens last, over the
        // finished installation.
        CloseWindow();
        std::error_code ignored;
        fs::remove(ScriptPath(), ignored);
        MakeInstallation(false);
        OpenWindow();
        // In the Uninstalling stage the click is not followed by a wait, so the close comes while
        // the steps are still running; closing then waits for the thread to end.
        if (c.stage == Stage::Final)
            Uninstall();
        else if (c.stage == Stage::Uninstalling)
            Click(L"btnUnInstall");
        if (c.click)
            Click(c.click);
        else
            SendMessage(m_hwnd, WM_SYSCOMMAND, SC_CLOSE);
        ASSERT_TRUE(PumpMessagesUntil([this] { return !IsWindow(m_hwnd); }, kWaitMs));
        EXPECT_EQ(fs::exists(ScriptPath()), c.selfRemoval);
    }
}

TEST_F(UninstDlgTest, TheFinalPageSaysSoWhenTheFolderIsKeptForTheUsersFiles)
{
    // The clean case has to run first: a kept folder still holds my-photo.jpg, and
    // MakeInstallation does not clear the folder, so in the other order the clean case would find
    // a user's file as well.
    for (const bool withUserFile : {false, true}) {
        SCOPED_TRACE(withUserFile ? "a user's file in the folder" : "a clean installation");
        CloseWindow();
        MakeInstallation(withUserFile);
        OpenWindow();
        Uninstall();
        EXPECT_EQ(Control(L"txtKept")->IsVisible(), withUserFile);
        if (withUserFile) {
            EXPECT_EQ(ReadTextFile(m_installation / "my-photo.jpg"), "the user's own picture");
        }
    }
}

}  // namespace
