#include "SetupWindowFixture.h"

#include "EnvironmentScope.h"

#include "LibraryCheck.h"
#include "ProductKey.h"

#include "FileUtils.h"

#include "SpecialFolders.h"
#include "TextEncoding.h"

#include "KitConstants.h"
#include "controls/CCheckBoxUI.h"
#include "controls/CProgressUI.h"
#include "controls/CRichEditUI.h"
#include "shell/FileDialogs.h"

#include <filesystem>
#include <memory>

namespace {

using namespace duikit;
namespace fs = std::filesystem;

constexpr int kWaitMs = 10000;
constexpr wchar_t kInvalidFolder[] = L"安装目录无效，请重新指定!";

std::wstring Wide(const fs::path& path)
{
    return platform::Utf8ToWide(path.string());
}

std::wstring DefaultFolder()
{
    return JoinPath(platform::GetProgramFilesFolder(), std::wstring(L"Pictavo"));
}

TEST_F(SetupWindowTest, OpensOnTheWelcomePageReadyToInstallIntoTheProgramsFolder)
{
    EXPECT_EQ(Page(), 0);
    EXPECT_EQ(ClientSize().cx, 640);
    EXPECT_EQ(ClientSize().cy, 400);
    EXPECT_EQ(GetWindowLong(m_hwnd, GWL_STYLE) & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0u);
    EXPECT_TRUE(static_cast<CCheckBoxUI*>(Control(L"ckOk"))->GetCheck()) << "the agreement is accepted by default";
    EXPECT_TRUE(Control(L"btnInstall")->IsEnabled());
    EXPECT_EQ(Control(L"btnInstall")->GetText(), L"立即安装");
    EXPECT_EQ(Control(L"editPath")->GetText(), DefaultFolder());
    EXPECT_EQ(m_window->GetInstallPath(), DefaultFolder());
    EXPECT_TRUE(fs::is_directory(platform::WideToUtf8(platform::GetProgramFilesFolder())))
        << "the programs folder is made when missing";
}

TEST_F(SetupWindowTest, ARecordedInstallationFolderThatStillExistsIsProposed)
{
    TempDir root;
    const std::wstring kept = Wide(root / "kept" / "Pictavo");
    const std::wstring gone = Wide(root / "gone" / "Pictavo");
    const fs::path tooLong = root / std::string(100, 'a') / std::string(100, 'b') / std::string(100, 'c');
    fs::create_directories(root / "kept" / "Pictavo");
    fs::create_directories(tooLong);
    const struct {
        const char* name;
        std::wstring recorded;
        std::wstring proposed;
    } cases[] = {
        {"existing", kept, kept},
        {"gone", gone, DefaultFolder()},
        {"longer than the key was read with", Wide(tooLong), DefaultFolder()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteProductRecord({L"1.0.0.0", L"guanwan", c.recorded, L"Pictavo"}));
        CloseWindow();
        OpenWindow();
        EXPECT_EQ(Control(L"editPath")->GetText(), c.proposed);
    }
}

// The folder strip lies below the pages: only the extended welcome page is tall enough to show it.
TEST_F(SetupWindowTest, PagesSizeTheWindowAndTheStripFollowsTheExtendButton)
{
    const struct {
        const wchar_t* click;
        int page;
        int height;
        bool strip;
        const wchar_t* arrow;  // btnExtend's picture, on the welcome page
    } steps[] = {
        {L"btnExtend", 0, 440, true, L"shrink.png"}, {L"btnExtend", 0, 400, false, L"extend.png"},
        {L"btnExtend", 0, 440, true, L"shrink.png"}, {L"btnProtocal", 1, 400, false, nullptr},
        {L"btnBack", 0, 400, false, L"extend.png"},  {L"btnProtocal", 1, 400, false, nullptr},
        {L"btnBack", 0, 400, false, L"extend.png"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << platform::WideToUtf8(step.click) << " -> page " << step.page);
        Click(step.click);
        EXPECT_EQ(Page(), step.page);
        EXPECT_EQ(ClientSize().cx, 640);
        EXPECT_EQ(ClientSize().cy, step.height);
        EXPECT_EQ(Control(L"layout_path")->IsVisible(), step.strip);
        if (step.arrow) {
            EXPECT_EQ(Control(L"btnExtend")->GetBkImage(),
                      std::wstring(L"file='") + step.arrow + L"' dest='94,2,118,26'");
        }
    }
}

TEST_F(SetupWindowTest, ClearingTheAgreementDisablesInstallingAndCheckingItEnablesItAgain)
{
    auto* agree = static_cast<CCheckBoxUI*>(Control(L"ckOk"));
    for (const bool checked : {false, true, false, true}) {
        SCOPED_TRACE(checked);
        Click(L"ckOk");
        EXPECT_EQ(agree->GetCheck(), checked);
        EXPECT_EQ(Control(L"btnInstall")->IsEnabled(), checked);
    }
}

TEST_F(SetupWindowTest, TheLicenceAgreementComesFromTheSkin)
{
    Click(L"btnProtocal");
    const std::wstring text = Control(L"editProtocal")->GetText();
    EXPECT_EQ(text.rfind(L"Pictavo 用户许可协议", 0), 0u) << platform::WideToUtf8(text);
    EXPECT_NE(text.find(L"Quillbrook"), std::wstring::npos);
    EXPECT_GT(static_cast<CRichEditUI*>(Control(L"editProtocal"))->GetTextLength(), 200);
}

// What the user types becomes the folder "Pictavo" inside it, unless it names that folder already.
TEST_F(SetupWindowTest, TheInstallationFolderIsTheTypedFolderWithPictavoInside)
{
    TempDir root;
    const struct {
        const char* name;
        std::wstring typed;
        std::wstring installed;
    } cases[] = {
        {"a folder", Wide(root / "x" / "Tools"), Wide(root / "x" / "Tools" / "Pictavo")},
        {"the product folder", Wide(root / "y" / "Pictavo"), Wide(root / "y" / "Pictavo")},
        {"a trailing separator", Wide(root / "z") + L"/", Wide(root / "z" / "Pictavo")},
        {"an existing folder", Wide(root.path()), Wide(root / "Pictavo")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CloseWindow();
        OpenWindow();
        Control(L"editPath")->SetText(c.typed);
        Click(L"btnInstall");
        EXPECT_TRUE(m_boxes.empty());
        EXPECT_EQ(m_window->GetInstallPath(), c.installed);
        EXPECT_TRUE(fs::is_directory(platform::WideToUtf8(c.installed)));
        EXPECT_EQ(Page(), 2);
        EXPECT_EQ(static_cast<CProgressUI*>(Control(L"instProgress"))->GetValue(), 0);
    }
}

TEST_F(SetupWindowTest, AFolderThatCannotHoldTheInstallationIsRefusedAndTheEditReset)
{
    TempDir root;
    WriteTextFile(root / "file.txt", "a file, not a folder");
    fs::path deep = root.path();
    for (int level = 0; level < 6; ++level)
        deep /= std::string(100, 'd');
    const struct {
        const char* name;
        std::wstring typed;
        fs::path mustNotExist;
    } cases[] = {
        {"below a regular file", Wide(root / "file.txt" / "sub"), {}},
        {"relative", L"relative/folder", fs::current_path() / "relative"},
        {"with a double quote", Wide(root / "say \"cheese\""), root / "say \"cheese\""},
        {"too long for the engine's paths", Wide(deep), deep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.clear();
        Control(L"editPath")->SetText(c.typed);
        Click(L"btnInstall");
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].title, L"提示");
        EXPECT_EQ(m_boxes[0].text, kInvalidFolder);
        EXPECT_EQ(Control(L"editPath")->GetText(), DefaultFolder());
        EXPECT_EQ(Page(), 0);
        EXPECT_TRUE(IsWindow(m_hwnd));
        if (!c.mustNotExist.empty()) {
            EXPECT_FALSE(fs::exists(c.mustNotExist)) << "nothing is made of a refused folder";
        }
    }
}

TEST_F(SetupWindowTest, AnExistingInstallationIsOnlyReplacedWhenTheUserSaysYes)
{
    TempDir root;
    const fs::path recorded = root / "old" / "Pictavo";
    fs::create_directories(recorded);
    WriteTextFile(recorded / "Pictavo.exe", "installed before");
    const struct {
        const char* name;
        std::wstring typed;  // empty: the proposed (recorded) folder
        const wchar_t* answer;
        std::wstring question;
        bool installs;
    } cases[] = {
        {"same folder, yes", L"", L"btnYes", L"您计算机已经安装过\n确定要覆盖安装吗?", true},
        {"same folder, no", L"", L"btnNo", L"您计算机已经安装过\n确定要覆盖安装吗?", false},
        {"other folder, yes", Wide(root / "new"), L"btnYes", L"您计算机已经安装过，确定要继续安装吗?", true},
        {"other folder, no", Wide(root / "new"), L"btnNo", L"您计算机已经安装过，确定要继续安装吗?", false},
        {"other folder, box closed", Wide(root / "new"), L"closeBtn", L"您计算机已经安装过，确定要继续安装吗?", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CloseWindow();
        // An installation of an earlier case may have recorded its own folder.
        ASSERT_TRUE(WriteProductRecord({L"1.0.0.0", L"guanwan", Wide(recorded), L"Pictavo"}));
        OpenWindow();
        m_boxes.clear();
        m_boxAnswer = c.answer;
        if (!c.typed.empty())
            Control(L"editPath")->SetText(c.typed);
        Click(L"btnInstall");
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].title, L"提示");
        EXPECT_EQ(m_boxes[0].text, c.question);
        if (c.installs) {
            EXPECT_EQ(Page(), 2);
        } else {
            EXPECT_TRUE(PumpMessagesUntil([this] { return !IsWindow(m_hwnd); }, kWaitMs))
                << "declining ends the installer";
        }
    }
}

// A payload whose programs could not start here is refused before anything is copied.
TEST_F(SetupWindowTest, AMissingSystemLibraryIsNamedAndNothingIsInstalled)
{
    const fs::path payload = m_package / "VelaInstaller";
    fs::create_directories(payload);
    fs::copy_file(PICTAVO_NEEDS_PARTNER, payload / "Pictavo.exe");
    WriteTextFile(m_package / "requires.txt", "libc.so.6 libc6\n");
    const MissingLibraries missing = FindMissingLibraries(payload, m_package / "requires.txt");
    ASSERT_FALSE(missing.empty()) << "the library check finds nothing missing in the fixture";

    TempDir root;
    Control(L"editPath")->SetText(Wide(root.path()));
    Click(L"btnInstall");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].title, L"提示");
    EXPECT_EQ(m_boxes[0].text, DescribeMissingLibraries(missing));
    EXPECT_NE(m_boxes[0].text.find(L"libinstaller_partner_library.so"), std::wstring::npos)
        << platform::WideToUtf8(m_boxes[0].text);
    EXPECT_EQ(Page(), 0);
    PumpPendingMessages();
    EXPECT_EQ(Page(), 0) << "no install thread reports";
    EXPECT_FALSE(fs::exists(root / "Pictavo" / "Pictavo.exe"));
}

TEST_F(SetupWindowTest, TheFolderPickerFillsTheEditOnlyWithAnExistingFolder)
{
    TempDir root;
    const struct {
        const char* name;
        bool chosen;  // false: cancelled
        std::wstring folder;
        std::wstring edit;
    } cases[] = {
        {"a folder", true, Wide(root.path()), Wide(root / "Pictavo")},
        {"the root", true, L"/", L"/Pictavo"},
        {"a folder that is gone", true, Wide(root / "gone"), L"unchanged"},
        {"cancelled", false, Wide(root.path()), L"unchanged"},
    };
    TFolderRequest asked;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetFolderDialogAnswer([&](const TFolderRequest& request, std::wstring& chosen) {
            asked = request;
            chosen = c.folder;
            return c.chosen;
        });
        Click(L"btnExtend");
        Control(L"editPath")->SetText(L"unchanged");
        Click(L"btnSelPath");
        EXPECT_EQ(asked.title, L"从下面选文件夹目录:");
        EXPECT_EQ(asked.owner, nullptr);
        EXPECT_EQ(Control(L"editPath")->GetText(), c.edit);
        Click(L"btnExtend");
    }
    SetFolderDialogAnswer({});
}

// Records are what the install thread posts; here the test posts them.
TEST_F(SetupWindowTest, ProgressRecordsMoveTheBarAndTheLastOneShowsTheFinishPage)
{
    m_window->ShowPage(2);
    auto* bar = static_cast<CProgressUI*>(Control(L"instProgress"));
    const struct {
        int step;
        int status;
        int bar;
        int page;
    } records[] = {
        {5, 0, 5, 2}, {20, 0, 20, 2}, {20, 0, 20, 2}, {30, 0, 30, 2}, {60, -1, 30, 2}, {90, 0, 90, 2}, {100, 0, 100, 3},
    };
    for (const auto& r : records) {
        SCOPED_TRACE(testing::Message() << "step " << r.step << " status " << r.status);
        auto record = std::make_unique<StepProgress>();
        record->step = r.step;
        record->status = r.status;
        ASSERT_TRUE(PostMessage(m_hwnd, WM_STEP_PROGRESS, std::move(record)));
        ASSERT_TRUE(PumpMessagesUntil([this] { return GetQueuedMessageCount(m_hwnd) == 0; }, kWaitMs));
        EXPECT_EQ(bar->GetValue(), r.bar);
        EXPECT_EQ(Page(), r.page);
    }
    EXPECT_EQ(ClientSize().cy, 400);
    EXPECT_TRUE(m_boxes.empty()) << "a failed step shows nothing";
}

TEST_F(SetupWindowTest, AFailedStepLeavesTheProgressPageUntilTheUserCloses)
{
    m_window->ShowPage(2);
    auto record = std::make_unique<StepProgress>();
    record->step = 20;
    record->status = -1;
    record->text = L"复制文件失败";
    ASSERT_TRUE(PostMessage(m_hwnd, WM_STEP_PROGRESS, std::move(record)));
    ASSERT_TRUE(PumpMessagesUntil([this] { return GetQueuedMessageCount(m_hwnd) == 0; }, kWaitMs));
    EXPECT_EQ(Page(), 2);
    SendMessage(m_hwnd, WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_TRUE(PumpMessagesUntil([this] { return !IsWindow(m_hwnd); }, kWaitMs));
}

// The whole way through the engine: install, then the finish page.
TEST_F(SetupWindowTest, InstallingRunsTheEngineToTheFinishPage)
{
    WritePackage();
    TempDir root;
    Control(L"editPath")->SetText(Wide(root.path()));
    Click(L"btnInstall");
    EXPECT_EQ(Page(), 2);
    ASSERT_TRUE(PumpMessagesUntil([this] { return Page() == 3; }, 60000));
    EXPECT_EQ(static_cast<CProgressUI*>(Control(L"instProgress"))->GetValue(), 100);
    EXPECT_EQ(Control(L"btnStartExe")->GetText(), L"安装完成");
    EXPECT_EQ(m_window->GetInstallPath(), Wide(root / "Pictavo"));
}

// The folder is the user's: spaces and an apostrophe in it stay part of the path.
TEST_F(SetupWindowTest, TheFinishButtonStartsTheInstalledConverterAndCloses)
{
    TempDir root;
    const fs::path folder = root / "it's a folder with spaces";
    const fs::path marker = root / "started.txt";
    fs::create_directories(folder);
    WriteTextFile(folder / "Pictavo.exe", "#!/bin/sh\necho \"$0\" > \"$PICTAVO_TEST_MARKER\"\n");
    fs::permissions(folder / "Pictavo.exe", fs::perms::owner_all);
    EnvironmentScope markerVariable("PICTAVO_TEST_MARKER", marker.string());
    SetFolderDialogAnswer([&](const TFolderRequest&, std::wstring& chosen) {
        chosen = Wide(folder);
        return true;
    });
    Click(L"btnExtend");
    Click(L"btnSelPath");
    SetFolderDialogAnswer({});
    ASSERT_EQ(m_window->GetInstallPath(), Wide(folder));
    m_window->ShowPage(3);

    Click(L"btnStartExe");
    EXPECT_TRUE(PumpMessagesUntil([this] { return !IsWindow(m_hwnd); }, kWaitMs));
    ASSERT_TRUE(PumpMessagesUntil([&] { return fs::exists(marker) && fs::file_size(marker) > 0; }, kWaitMs))
        << "the converter was not started";
    EXPECT_EQ(ReadTextFile(marker), (folder / "Pictavo.exe").string() + "\n");
}

TEST_F(SetupWindowTest, ASecondStartBringsTheWindowBack)
{
    const struct {
        const char* state;
        int showCommand;
    } cases[] = {{"hidden", SW_HIDE}, {"minimised", SW_MINIMIZE}, {"shown", SW_SHOWNORMAL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        ShowWindow(m_hwnd, c.showCommand);
        COPYDATASTRUCT block{};
        EXPECT_EQ(SendMessage(m_hwnd, WM_COPYDATA, 2024, reinterpret_cast<LPARAM>(&block)), 1);
        EXPECT_TRUE(IsWindowVisible(m_hwnd));
        EXPECT_FALSE(IsIconic(m_hwnd));
    }
}

TEST_F(SetupWindowTest, TheCloseButtonEndsTheInstallerAlsoDuringAnInstallation)
{
    WritePackage();
    TempDir root;
    Control(L"editPath")->SetText(Wide(root.path()));
    Click(L"btnInstall");
    Click(L"closeBtn");
    EXPECT_TRUE(PumpMessagesUntil([this] { return !IsWindow(m_hwnd); }, kWaitMs));
}

}  // namespace
