/*
 * Checks the parts that deal with the desktop: file and folder dialogs, dropped files, the tray
 * icon, cursor and work area, opening links, and finding windows by title. Dialogs and links are
 * answered by handlers the tests install, and drops and tray clicks are simulated, so no user is
 * needed. Those handlers stay installed until an empty one replaces them, so each test that sets
 * one clears it at the end.
 */
#include "GalleryWindow.h"
#include "ProbeWindow.h"
#include "TempDir.h"

#include "InputSimulation.h"
#include "KitGeometry.h"
#include "ResourceRegistry.h"
#include "detail/CopyDataProtocol.h"
#include "shell/DesktopQueries.h"
#include "shell/DropFiles.h"
#include "shell/FileDialogs.h"
#include "shell/FindWindow.h"
#include "shell/ShellOpen.h"
#include "shell/TrayIcon.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

using namespace duikit;

namespace {

constexpr int kDeadlineMs = 10000;

TEST(FileDialogTest, AnAnswerGivesTheFolderAndTheNamesInOrder)
{
    TOpenFileRequest seen;
    SetOpenFileDialogAnswer([&](const TOpenFileRequest& request, std::vector<std::wstring>& chosen) {
        seen = request;
        // The result has room for a single folder, so the third file, which lies elsewhere, is
        // left out of the names.
        chosen = {L"/home/u/Desktop/b.PNG", L"/home/u/Desktop/a.jpg", L"/elsewhere/c.bmp"};
        return true;
    });
    TOpenFileRequest request;
    request.filters = {{L"图片(*.*)", L"*.*"}};
    request.initialFolder = L"/home/u/Desktop";
    request.multiSelect = true;
    TOpenFileResult result;
    ASSERT_TRUE(ShowOpenFileDialog(request, result));
    EXPECT_EQ(result.folder, L"/home/u/Desktop");
    EXPECT_EQ(result.names, (std::vector<std::wstring>{L"b.PNG", L"a.jpg"})) << "one folder per choice";
    EXPECT_EQ(seen.filters.front().name, L"图片(*.*)");
    EXPECT_TRUE(seen.multiSelect);

    // The result still holds the names from the first call, so this also shows that a cancelled
    // dialog empties them.
    SetOpenFileDialogAnswer([](const TOpenFileRequest&, std::vector<std::wstring>&) { return false; });
    EXPECT_FALSE(ShowOpenFileDialog(request, result)) << "cancel";
    EXPECT_TRUE(result.names.empty());
    // The first handler held a reference to a local variable, so no handler may stay behind once
    // the test ends.
    SetOpenFileDialogAnswer({});
}

TEST(FileDialogTest, AnAnswerPicksAFolder)
{
    SetFolderDialogAnswer([](const TFolderRequest& request, std::wstring& chosen) {
        // Returns true even with an empty path, so the refusal checked below has to come from
        // BrowseForFolder.
        chosen = request.title == L"从下面选文件夹目录:" ? L"/data/out" : L"";
        return true;
    });
    std::wstring folder;
    EXPECT_TRUE(BrowseForFolder(TFolderRequest{nullptr, L"从下面选文件夹目录:", L""}, folder));
    EXPECT_EQ(folder, L"/data/out");
    EXPECT_FALSE(BrowseForFolder(TFolderRequest{nullptr, L"other", L""}, folder)) << "an empty choice is no choice";
    SetFolderDialogAnswer({});
}

TEST(DropFilesTest, AHandlerReadsThePathsAndAnUnhandledDropIsReleased)
{
    ProbeWindow window;
    std::vector<std::wstring> read;
    UINT truncated = 0;
    HDROP seen = nullptr;
    bool handle = true;
    window.onMessage = [&](UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_DROPFILES)
            return std::nullopt;
        seen = reinterpret_cast<HDROP>(wParam);
        // With no answer given, the message counts as unhandled and DragFinish is not called here.
        if (!handle)
            return std::nullopt;
        for (UINT i = 0; i < DragQueryFile(seen, kDragQueryCount, nullptr, 0); ++i) {
            // Without a buffer, DragQueryFile returns the path's length without its terminator.
            std::wstring path(DragQueryFile(seen, i, nullptr, 0), L'\0');
            // The buffer size includes the terminator, hence the + 1. It lands on the string's own
            // closing null.
            DragQueryFile(seen, i, path.data(), static_cast<UINT>(path.size() + 1));
            read.push_back(path);
        }
        wchar_t small[5];
        // Five places hold four characters and the terminator, so the shortened copy reports 4.
        truncated = DragQueryFile(seen, 0, small, 5);
        // Ends the life of the handle. The later query through seen is there only to show that it
        // no longer yields any files.
        DragFinish(seen);
        return 0;
    };
    const HWND hwnd = window.Create(nullptr, L"drop", WS_POPUP | WS_VISIBLE, WS_EX_ACCEPTFILES, 0, 0, 100, 100);
    ASSERT_TRUE(SimulateFileDrop(hwnd, {L"/d/Fotos/IMG_01.JPG", L"/d/照片.heic"}));
    EXPECT_EQ(read, (std::vector<std::wstring>{L"/d/Fotos/IMG_01.JPG", L"/d/照片.heic"}));
    EXPECT_EQ(truncated, 4u);
    EXPECT_EQ(DragQueryFile(seen, kDragQueryCount, nullptr, 0), 0u) << "finished drops are gone";

    handle = false;
    ASSERT_TRUE(SimulateFileDrop(hwnd, {L"/tmp/x.png"}));
    EXPECT_EQ(DragQueryFile(seen, kDragQueryCount, nullptr, 0), 0u) << "the kit releases a drop nobody handled";

    // Once the window stops accepting files, the simulated drop itself fails.
    DragAcceptFiles(hwnd, false);
    EXPECT_FALSE(SimulateFileDrop(hwnd, {L"/tmp/x.png"}));
    DestroyWindow(hwnd);
}

TEST(TrayIconTest, ClicksArriveAsTheCallbackMessageWithOrWithoutATrayHost)
{
    ProbeWindow window;
    std::vector<std::pair<WPARAM, LPARAM>> events;
    window.onMessage = [&](UINT msg, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        if (msg == WM_USER + 1001)
            events.emplace_back(wParam, lParam);
        // The event is only recorded; the window still handles the message in its normal way.
        return std::nullopt;
    };
    const HWND hwnd = window.Create(nullptr, L"tray owner", WS_POPUP, 0);
    NOTIFYICONDATA data;
    data.hWnd = hwnd;
    data.uID = 102;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_GUID;
    data.uCallbackMessage = WM_USER + 1001;
    data.hIcon = LoadIcon(nullptr, 102);
    std::wcsncpy(data.szTip, L"Pictavo", 127);
    Shell_NotifyIcon(NIM_ADD, &data);  // false headless: no tray host, and nothing else changes
    EXPECT_EQ(GetTrayTip(hwnd, 102), L"Pictavo");
    ASSERT_TRUE(SimulateTrayClick(hwnd, 102, WM_RBUTTONDOWN));
    // The click arrives through the message loop, so the loop has to be pumped before the event
    // can be read.
    PUMP_UNTIL(!events.empty(), kDeadlineMs, "the tray callback");
    EXPECT_EQ(events.front(), (std::pair<WPARAM, LPARAM>{102, WM_RBUTTONDOWN}));
    EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &data));
    // With the icon removed there is nothing to click, and a second removal fails too.
    EXPECT_FALSE(SimulateTrayClick(hwnd, 102, WM_LBUTTONDOWN));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &data));
    DestroyWindow(hwnd);
}

TEST(DesktopQueryTest, CursorAndWorkArea)
{
    ASSERT_TRUE(SetCursorPos(120, 80));
    POINT pt{};
    ASSERT_TRUE(GetCursorPos(&pt));
    EXPECT_EQ(pt, (POINT{120, 80}));
    const RECT work = GetWorkArea();
    EXPECT_GT(RectWidth(work), 0);
    EXPECT_GT(RectHeight(work), 0);
}

TEST(ShellOpenTest, TheHandlerGetsTheTargetUnchanged)
{
    std::wstring opened;
    SetShellOpenHandler([&](const std::wstring& target) {
        opened = target;
        return true;
    });
    EXPECT_TRUE(ShellOpen(L"https://example.invalid/help?a=1"));
    EXPECT_EQ(opened, L"https://example.invalid/help?a=1");
    // An empty target is refused, although the handler would have returned true.
    EXPECT_FALSE(ShellOpen(L""));
    SetShellOpenHandler({});
}

TEST(FindWindowTest, FindsThisProcesssTitledTopLevelWindows)
{
    ProbeWindow top;
    const HWND topHwnd = top.Create(nullptr, L"Pictavo", WS_POPUP, 0);
    ProbeWindow owned;
    // Passing topHwnd makes this an owned window, which the title search below must not find.
    const HWND ownedHwnd = owned.Create(topHwnd, L"Owned", WS_POPUP, 0);
    EXPECT_EQ(FindWindow(nullptr, L"Pictavo"), topHwnd);
    EXPECT_EQ(FindWindow(L"ProbeWindow", L"Pictavo"), topHwnd);
    EXPECT_EQ(FindWindow(L"OtherClass", L"Pictavo"), nullptr);
    EXPECT_EQ(FindWindow(nullptr, L"Owned"), nullptr) << "owned windows are no top-level windows";
    EXPECT_EQ(FindWindow(nullptr, L"Nobody"), nullptr);
    // The search has to go by the current title and not the one given at creation.
    SetWindowText(topHwnd, L"Renamed");
    EXPECT_EQ(FindWindow(nullptr, L"Renamed"), topHwnd);
    DestroyWindow(ownedHwnd);
    DestroyWindow(topHwnd);
}

TEST(FindWindowTest, RemovesSocketsLeftByDeadProcesses)
{
    const std::string folder = detail::SocketFolder();
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "/" + detail::SocketPrefix("Ghost") + "1-4.sock";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts out zeroed and the copy stops one byte short, so the path stays
    // terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);  // bound, never listening: what a crashed process leaves
    ASSERT_TRUE(std::filesystem::exists(path));
    // Looking for the title is also what clears up: the search finds no live window behind the
    // socket and removes its file.
    EXPECT_EQ(FindWindow(nullptr, L"Ghost"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
