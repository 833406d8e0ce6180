/*
 * Exercises the window base that reads its layout from the skin of the program set for the whole
 * process. SetProgram has to come before Create, which loads the layout named by GetSkinFile from
 * that program's zip. The chosen program and the registered resources outlive a single window, so
 * the tests put both back after changing them. Clicks are recorded by control name, and the shadow
 * is looked at through the protected member.
 */
#include "CWinBaseEx.h"
#include "ProbeWindow.h"
#include "TempDir.h"

#include "CWndShadow.h"
#include "InputSimulation.h"
#include "ResourceRegistry.h"
#include "controls/CControlUI.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <fstream>
#include <iterator>

using namespace duikit;

namespace {

class SkinnedProbe : public CWinBaseEx {
public:
    explicit SkinnedProbe(std::wstring layout) : m_layout(std::move(layout)) {}
    const wchar_t* GetWindowClassName() const override { return L"SkinnedProbe"; }
    std::wstring GetSkinFile() override { return m_layout; }
    void OnClick(TNotifyUI& msg) override { clicks.push_back(msg.pSender->GetName()); }
    // False both when there is no shadow object and when there is one that is not shown, so a test
    // may call it in either case.
    bool ShadowShown() const { return m_pShadow && m_pShadow->IsShown(); }
    std::vector<std::wstring> clicks;

private:
    std::wstring m_layout;
};

class WinBaseExTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CWndShadow::Initialize(nullptr);
        CWinBaseEx::SetProgram(SkinProgram::Pictavo);
    }
    // The program is static state; without this the Uninst choice of the last test would carry
    // over into whatever runs next.
    void TearDown() override { CWinBaseEx::SetProgram(SkinProgram::Pictavo); }
};

// Three of the programs share the ids 103 and 102, so an id alone does not tell whose skin it is;
// only Setup has its own pair, 105 and 104.
TEST_F(WinBaseExTest, KnowsEachProgramsSkin)
{
    const struct {
        SkinProgram program;
        const wchar_t* folder;
        const wchar_t* zip;
        UINT zipId;
        UINT iconId;
    } cases[] = {
        {SkinProgram::Pictavo, L"skin/", L"skin.zip", 103, 102},
        {SkinProgram::Setup, L"SetupSkin/", L"SetupSkin.zip", 105, 104},
        {SkinProgram::Uninst, L"UninstSkin/", L"UninstSkin.zip", 103, 102},
        {SkinProgram::Update, L"UpdateSkin/", L"UpdateSkin.zip", 103, 102},
    };
    for (const auto& c : cases) {
        const SkinInfo& info = CWinBaseEx::GetSkinInfo(c.program);
        EXPECT_STREQ(info.folder, c.folder);
        EXPECT_STREQ(info.zipName, c.zip);
        EXPECT_EQ(info.zipResourceId, c.zipId);
        EXPECT_EQ(info.iconResourceId, c.iconId);
    }
}

TEST_F(WinBaseExTest, ReadsTheEmbeddedSkinAndGetsItsShadow)
{
    SkinnedProbe window(L"MsgBoxDlg.xml");
    const HWND hwnd = window.Create(nullptr, L"", WS_POPUP | WS_VISIBLE, 0);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(window.GetResourceType(), UILIB_ZIPRESOURCE);
    EXPECT_TRUE(window.ShadowShown());
    DestroyWindow(hwnd);
}

TEST_F(WinBaseExTest, EnterAndEscapeDoNothingButTheControlsOwnKeysWork)
{
    SkinnedProbe window(L"MsgBoxDlg.xml");
    const HWND hwnd = window.Create(nullptr, L"", WS_POPUP | WS_VISIBLE, 0);
    // The focus gives Enter a button it could click, and Space the one it has to click.
    window.GetPaintManager().FindControl(L"btnNo")->SetFocus();
    SimulateKey(hwnd, VK_RETURN, L"\r");
    SimulateKey(hwnd, VK_ESCAPE, L"\x1b");
    // Handles whatever the keys have only queued, so that a late close or click would happen
    // before the checks.
    PumpPendingMessages();
    EXPECT_TRUE(IsWindow(hwnd)) << "Escape must not close the window";
    EXPECT_TRUE(window.clicks.empty()) << "Enter must not click the focused button";
    // Also proves the two checks above: the keys do arrive and the button does have the focus, so
    // the empty list was not due to lost input.
    SimulateKey(hwnd, VK_SPACE, L" ");
    EXPECT_EQ(window.clicks, (std::vector<std::wstring>{L"btnNo"}));
    DestroyWindow(hwnd);
}

// A zip with only a layout: a skin that lacks "shadow.png".
std::string ZipWithoutShadow(const TempDir& dir)
{
    const auto file = dir / "no-shadow.zip";
    zipFile zip = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
    zip_fileinfo info{};
    const std::string layout = "<Window size=\"200,100\"><VerticalLayout bkcolor=\"#FFFFFFFF\"/></Window>";
    // Compression method 0 stores the layout as it is, without deflating it.
    zipOpenNewFileInZip64(zip, "Probe.xml", &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0);
    zipWriteInFileInZip(zip, layout.data(), static_cast<unsigned>(layout.size()));
    zipCloseFileInZip(zip);
    // Closing writes the zip's central directory, so the file is complete only from here on and
    // must not be read back earlier.
    zipClose(zip, nullptr);
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(WinBaseExTest, ASkinWithoutShadowStillOpensItsWindows)
{
    const TempDir dir;
    static std::string zip;  // registered bytes must stay put
    zip = ZipWithoutShadow(dir);
    // Looked up before the replacement, because afterwards the same id and type lead to the probe
    // zip.
    const ResourceView original = FindResource(103, L"ZIPRES");
    RegisterResource(103, L"ZIPRES", zip.data(), zip.size());
    // Uninst has 103 as its zip id, the one just replaced, so the window below reads the probe
    // zip.
    CWinBaseEx::SetProgram(SkinProgram::Uninst);
    SkinnedProbe window(L"Probe.xml");
    const HWND hwnd = window.Create(nullptr, L"", WS_POPUP | WS_VISIBLE, 0);
    // Not an ASSERT, which would leave the test here and skip the restoring call at its end.
    EXPECT_NE(hwnd, nullptr);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_FALSE(window.ShadowShown());
    DestroyWindow(hwnd);
    // Later windows in this process need the real skin under this id again.
    RegisterResource(103, L"ZIPRES", original.data, original.size);
}

}  // namespace
