/*
 * Runs the setup window, whose welcome, agreement, progress and finish pages share one tab
 * control. InitWindow must come first, since it creates the install manager and finds the controls
 * that the other methods use unchecked. The install button leads through the folder check, the
 * question about an earlier installation and the library check before the manager starts. Progress
 * returns as posted StepProgress records, which OnStepProgress turns into bar movement, reports
 * and the finish page. m_installDir carries the chosen folder between these steps.
 */
#include "CSetupDlg.h"

#include "InstallReport.h"
#include "LibraryCheck.h"
#include "PackageDescription.h"

#include "HttpResultWindow.h"
#include "ProductKey.h"

#include "CMsgBoxDlg.h"
#include "FileUtils.h"
#include "OsInfo.h"
#include "ProcessUtils.h"

#include "CommandLine.h"
#include "DebugOutput.h"
#include "SpecialFolders.h"
#include "TextEncoding.h"

#include "MessageApi.h"
#include "WindowApi.h"
#include "controls/CCheckBoxUI.h"
#include "controls/CEditUI.h"
#include "controls/CProgressUI.h"
#include "controls/CRichEditUI.h"
#include "controls/CTabLayoutUI.h"
#include "shell/FileDialogs.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr wchar_t kProductFolder[] = L"Pictavo";
constexpr wchar_t kNotice[] = L"提示";
constexpr wchar_t kInvalidFolder[] = L"安装目录无效，请重新指定!";
constexpr wchar_t kAgreement[] = L"protocol.rtf";
// Page numbers are passed to SelectItem as they are, so they must follow the order of the tab's
// pages in the layout.
constexpr int kPageWelcome = 0;
constexpr int kPageAgreement = 1;
constexpr int kPageProgress = 2;
constexpr int kPageFinish = 3;
constexpr int kWidth = 640;
constexpr int kHeight = 400;
constexpr int kExtendedHeight = 440;
// ShowMsgBox's result for yes; any other result counts as a refusal.
constexpr int kAnswerYes = 2;
// The product key's folder was read into 260 characters; a longer one is no folder of ours.
constexpr std::size_t kMaxRecordedFolderChars = 259;
// The engine builds every destination path (folder + "/" + payload path) in
// buffers of 512 characters; a folder that would overflow them is refused
// rather than cut.
constexpr std::size_t kMaxEnginePathChars = 511;

bool EndsWith(const std::wstring& text, std::wstring_view tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsDirectory(const std::wstring& path)
{
    // The error_code overload makes a failed lookup come back as false instead of an exception.
    std::error_code error;
    return std::filesystem::is_directory(platform::WideToUtf8(path), error);
}

std::wstring ReadRecordedInstallDir()
{
    std::wstring folder = ReadInstallDir();
    // A folder that is too long is treated like none recorded, so callers need only test for
    // empty.
    return folder.size() > kMaxRecordedFolderChars ? std::wstring() : folder;
}

// The longest path below the payload folder, in characters; links are not followed.
std::size_t LongestPayloadPath(const std::filesystem::path& payload)
{
    // An error ends the walk and the longest path found so far is returned. Lengths count
    // characters after conversion, not UTF-8 bytes: "a/b.txt" counts 7.
    std::size_t longest = 0;
    std::error_code error;
    const auto options = std::filesystem::directory_options::skip_permission_denied;
    for (std::filesystem::recursive_directory_iterator it(payload, options, error), end; !error && it != end;
         it.increment(error))
        longest = std::max(longest, platform::Utf8ToWide(it->path().lexically_relative(payload).string()).size());
    return longest;
}

bool FitsEngineBuffers(const std::wstring& folder)
{
    const auto payload = std::filesystem::path(platform::WideToUtf8(GetPackageFolder())) / "VelaInstaller";
    // The 1 is the joining "/". "/opt/Pictavo" has 12 characters, which leaves 498 for the longest
    // payload path: 12 + 1 + 498 = 511.
    return folder.size() + 1 + LongestPayloadPath(payload) <= kMaxEnginePathChars;
}

std::wstring WithProductFolder(const std::wstring& folder)
{
    return JoinPath(folder, std::wstring(kProductFolder));
}

// A folder that exists or could be created: absolute, so that it never
// depends on the installer's current folder, and without the double quote
// that Windows refuses in names and a command line could not carry to the
// converter's start.
bool PrepareInstallFolder(const std::wstring& folder)
{
    // The empty test must precede front(), which is undefined on an empty string. The payload walk
    // comes last because it reads the disk, and nothing is created until all tests have passed.
    if (folder.empty() || folder.front() != L'/' || folder.find(L'"') != std::wstring::npos ||
        !FitsEngineBuffers(folder))
        return false;
    return IsDirectory(folder) || CreateDirectoryTree(folder);
}

}  // namespace

CSetupDlg::CSetupDlg() = default;

void CSetupDlg::InitWindow()
{
    const duikit::HWND hwnd = GetHWND();
    // The callback captures the window handle by value and only posts the record, so it touches no
    // control or member of the dialog.
    m_pInstallMgr = std::make_unique<CInstallMgr>([hwnd](std::unique_ptr<StepProgress> record) {
        duikit::PostMessage(hwnd, WM_STEP_PROGRESS, std::move(record));
    });
    const duikit::DWORD style = duikit::GetWindowLong(hwnd, duikit::GWL_STYLE);
    // ShowPage sets fixed sizes, so the sizing border and the maximize box are removed.
    duikit::SetWindowLong(hwnd, duikit::GWL_STYLE, style & ~(duikit::WS_THICKFRAME | duikit::WS_MAXIMIZEBOX));
    CWinBaseEx::InitWindow();
    // The casts are unchecked: each name must belong to a control of that type in the layout. All
    // of them are looked up before ShowPage, which uses several without a null test.
    m_pMainTab = static_cast<duikit::CTabLayoutUI*>(m_pm.FindControl(L"mainTab"));
    m_pCloseBtn = m_pm.FindControl(L"closeBtn");
    m_pMinBtn = m_pm.FindControl(L"minBtn");
    m_pEditPath = static_cast<duikit::CEditUI*>(m_pm.FindControl(L"editPath"));
    m_pCkOk = static_cast<duikit::CCheckBoxUI*>(m_pm.FindControl(L"ckOk"));
    m_pProgress = static_cast<duikit::CProgressUI*>(m_pm.FindControl(L"instProgress"));
    m_pBtnExtend = m_pm.FindControl(L"btnExtend");
    m_pLayoutPath = m_pm.FindControl(L"layout_path");

    m_pCkOk->SetCheck(true);
    const std::wstring recorded = ReadRecordedInstallDir();
    // A recorded folder is taken over only if the path check returns 0; otherwise GetInstallPath
    // supplies the default.
    if (!recorded.empty() && PathExistsLong(recorded, 0) == 0)
        m_installDir = recorded;
    m_pEditPath->SetText(GetInstallPath());
    ShowPage(kPageWelcome);
    LoadAgreement();
    m_initialised = true;
}

// Fills m_installDir on the first call that finds it empty and returns the stored value
// afterwards. For root the default is built from "/opt" and the product folder. The reference is
// to the member, so it follows later changes.
const std::wstring& CSetupDlg::GetInstallPath()
{
    if (m_installDir.empty()) {
        const std::wstring programFiles = platform::GetProgramFilesFolder();
        if (PathExistsLong(programFiles, 0) != 0)
            CreateDirectoryTree(programFiles);
        m_installDir = WithProductFolder(programFiles);
    }
    return m_installDir;
}

void CSetupDlg::ShowPage(int page)
{
    m_pMainTab->SelectItem(page);
    // The folder strip belongs to the welcome page alone. Other pages get the 400 height even
    // while m_extended is set, and the strip returns with the welcome page.
    const bool extended = page == kPageWelcome && m_extended;
    // The zero position and null window are ignored because of SWP_NOMOVE and SWP_NOZORDER; only
    // the size changes.
    duikit::SetWindowPos(GetHWND(), nullptr, 0, 0, kWidth, extended ? kExtendedHeight : kHeight,
                         duikit::SWP_NOMOVE | duikit::SWP_NOZORDER);
    // The strip lies below the pages, so it must leave with the welcome page.
    m_pLayoutPath->SetVisible(extended);
    if (page == kPageWelcome)
        m_pBtnExtend->SetAttribute(L"bkimage", m_extended ? L"file='shrink.png' dest='94,2,118,26'"
                                                          : L"file='extend.png' dest='94,2,118,26'");
    // Starts the bar from zero each time the page is shown.
    if (page == kPageProgress)
        m_pProgress->SetValue(0);
}

// Tells the buttons apart by their layout names; a click from a control with another name does
// nothing here.
void CSetupDlg::OnClick(duikit::TNotifyUI& msg)
{
    const std::wstring& name = msg.pSender->GetName();
    if (name == L"closeBtn")
        Close();
    else if (name == L"minBtn")
        SendMessage(duikit::WM_SYSCOMMAND, duikit::SC_MINIMIZE);
    else if (name == L"btnExtend") {
        m_extended = !m_extended;
        ShowPage(kPageWelcome);
    } else if (name == L"btnBack") {
        // Cleared before ShowPage, which reads it, so coming back shows the small window.
        m_extended = false;
        ShowPage(kPageWelcome);
    } else if (name == L"btnProtocal")
        ShowPage(kPageAgreement);
    else if (name == L"btnInstall")
        OnInstallClicked();
    else if (name == L"btnStartExe")
        OnStartExeClicked();
    else if (name == L"btnSelPath")
        OnSelectPathClicked();
    else if (name == L"ckOk")
        // The click comes before the box toggles.
        m_pm.FindControl(L"btnInstall")->SetEnabled(!m_pCkOk->GetCheck());
}

// Runs the checks in order and starts the installation only when all have passed. A refused folder
// or a missing library leaves the window open for another try, while declining to install over an
// earlier copy closes it.
void CSetupDlg::OnInstallClicked()
{
    ShowPage(kPageWelcome);
    std::wstring folder = m_pEditPath->GetText();
    // "/opt" gets the product folder appended, while "/opt/Pictavo" is kept, so a folder offered
    // by the dialog does not gain it twice.
    if (!EndsWith(folder, kProductFolder))
        folder = WithProductFolder(folder);
    if (!PrepareInstallFolder(folder)) {
        RefuseFolder();
        return;
    }
    // Must be set before the question, which compares it with the recorded folder, and before
    // GetInstallPath is read for the manager.
    m_installDir = folder;
    if (!ConfirmOverExistingInstallation()) {
        Close();
        return;
    }
    if (!PayloadCanRun())
        return;
    // The manager gets its options and folder before its thread begins.
    m_pInstallMgr->SetDesktopShortcut(true);
    m_pInstallMgr->SetQuickLaunchShortcut(true);
    m_pInstallMgr->SetInstallDir(GetInstallPath());
    ShowPage(kPageProgress);
    m_pInstallMgr->BeginInstallThread();
}

void CSetupDlg::RefuseFolder()
{
    ShowMsgBox(GetHWND(), kNotice, kInvalidFolder, kMsgBoxSingleOk);
    // Replaces the refused text with the folder the dialog holds.
    m_pEditPath->SetText(GetInstallPath());
}

bool CSetupDlg::ConfirmOverExistingInstallation()
{
    const std::wstring recorded = ReadRecordedInstallDir();
    // A record alone is not enough to ask: the program must still be in that folder. Without it
    // the answer is yes and no box appears.
    if (recorded.empty() || PathExistsLong(JoinPath(recorded, std::wstring(L"Pictavo.exe")), 0) != 0)
        return true;
    // The same folder asks about overwriting, a different one about going on. The texts are
    // compared exactly, so two spellings of one folder count as different.
    const wchar_t* question =
        recorded == m_installDir ? L"您计算机已经安装过\n确定要覆盖安装吗?" : L"您计算机已经安装过，确定要继续安装吗?";
    return ShowMsgBox(GetHWND(), kNotice, question, kMsgBoxYesNo) == kAnswerYes;
}

// Unlike a Windows package, a Linux one relies on the system's libraries: a
// payload that could not start is better refused before anything is copied.
bool CSetupDlg::PayloadCanRun()
{
    const std::filesystem::path package = platform::WideToUtf8(GetPackageFolder());
    // Checks the payload in the package folder against the list beside it, before the thread has
    // copied anything.
    const MissingLibraries missing = FindMissingLibraries(package / "VelaInstaller", package / "requires.txt");
    if (missing.empty())
        return true;
    ShowMsgBox(GetHWND(), kNotice, DescribeMissingLibraries(missing), kMsgBoxSingleOk);
    return false;
}

void CSetupDlg::OnSelectPathClicked()
{
    std::wstring chosen;
    // When no folder was chosen, both the field and m_installDir stay as they were.
    if (!duikit::BrowseForFolder(duikit::TFolderRequest{nullptr, L"从下面选文件夹目录:", {}}, chosen))
        return;
    m_installDir = chosen;
    if (IsDirectory(chosen))
        m_pEditPath->SetText(WithProductFolder(chosen));
}

void CSetupDlg::OnStartExeClicked()
{
    ShowWindow(false);
    // The quoted name comes back empty when the path cannot be quoted; then nothing is launched,
    // only a debug line is written, and the window closes all the same.
    const auto program = platform::QuoteProgramName(JoinPath(GetInstallPath(), std::wstring(L"Pictavo.exe")));
    if (program)
        LaunchProcess(*program, true);
    else
        platform::DebugOutput(L"CreateProcess failed: the installation folder holds a quote");
    Close();
}

// Loads the agreement from the resource archive when one is in use, else from a file in the
// resource folder. If it cannot be loaded, the method returns without a message and streams
// nothing in.
void CSetupDlg::LoadAgreement()
{
    auto* rich = static_cast<duikit::CRichEditUI*>(m_pm.FindControl(L"editProtocal"));
    if (duikit::CPaintManagerUI::IsResourceZip()) {
        std::vector<unsigned char> bytes;
        if (duikit::CPaintManagerUI::LoadResource(kAgreement, bytes))
            rich->StreamIn(duikit::SF_RTF | duikit::SFF_SELECTION, std::string(bytes.begin(), bytes.end()));
        return;
    }
    // The name is appended without a separator, so the resource path has to end with one.
    const std::wstring path = duikit::CPaintManagerUI::GetResourcePath() + kAgreement;
    std::ifstream file(platform::WideToUtf8(path), std::ios::binary);
    if (!file)
        return;
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    rich->SetSel(0, -1);
    rich->SetSel(-1, -1);
    // The file's ending picks the stream format; the archive branch always reads RTF.
    const bool rtf = EndsWith(path, L".rtf");
    rich->StreamIn((rtf ? duikit::SF_RTF : duikit::SF_TEXT) | duikit::SFF_SELECTION, text);
}

duikit::LRESULT CSetupDlg::HandleCustomMessage(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam,
                                               bool& bHandled)
{
    if (uMsg == WM_STEP_PROGRESS) {
        // Takes over the record that the callback posted as a message parameter, so it is freed
        // when this block ends. OnStepProgress gets a reference that it must not keep.
        const std::unique_ptr<StepProgress> record(reinterpret_cast<StepProgress*>(wParam));
        bHandled = true;
        OnStepProgress(*record);
        return 0;
    }
    if (uMsg == WM_HTTP_RESULT) {
        // Nobody waits for the report's reply.
        std::unique_ptr<HttpResult> released(reinterpret_cast<HttpResult*>(wParam));
        bHandled = true;
        return 0;
    }
    // Timer messages end here and do not reach the base class.
    if (uMsg == duikit::WM_TIMER) {
        bHandled = true;
        return 0;
    }
    return CWinBaseEx::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
}

// Handles one progress record. A nonzero status means failure: it is reported if the machine id is
// known, and the page and bar stay as they are. Otherwise step moves the bar, and 100 completes
// the installation: 99 only moves the bar, 100 also sends the success report and shows the finish
// page.
void CSetupDlg::OnStepProgress(const StepProgress& record)
{
    InstallReport report;
    report.os = GetOsKind();
    report.machineid = g_MachineId;
    report.errormsg = record.text;
    report.version = GetInstallVersionStr();
    if (record.status != 0) {
        // Before the machine is known there is nothing to tell the statistics.
        if (!g_MachineId.empty())
            SendInstallReport(HttpResultsToWindow(GetHWND()), report);
        return;
    }
    m_pProgress->SetValue(record.step);
    if (record.step < 100)
        return;
    report.ok = true;
    // The channel is filled in for the success report only.
    report.channel = GetInstallChannel();
    SendInstallReport(HttpResultsToWindow(GetHWND()), report);
    ShowPage(kPageFinish);
}

duikit::LRESULT CSetupDlg::OnSysCommand(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam, bool& bHandled)
{
    return CloseOnSystemClose(uMsg, wParam, lParam, bHandled);
}

duikit::LRESULT CSetupDlg::OnDestroy(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam, bool& bHandled)
{
    // Stops a running installation after the file at hand; its last records are freed by the kit.
    m_pInstallMgr.reset();
    // Ends the message loop, after the manager is gone.
    duikit::PostQuitMessage(0);
    return CWinBaseEx::OnDestroy(uMsg, wParam, lParam, bHandled);
}

void CSetupDlg::OnFinalMessage(duikit::HWND hWnd)
{
    // The base class must finish first, as no member may be used after the delete. This also means
    // the dialog has to be created with new.
    CWinBaseEx::OnFinalMessage(hWnd);
    // The kit's windows own themselves: nothing else is left to free the
    // object once the window is gone.
    delete this;
}
