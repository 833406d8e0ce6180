/*
 * Looks up a window by exact title, first in this process's window table and then through the
 * sockets of other processes. For the remote part it lists the socket names that begin with the
 * title's prefix, sends each a probe, and registers the first one that answers as handled, so the
 * caller gets a handle either way. Sockets reported as stale are deleted during the same pass.
 */
#include "FindWindow.h"

#include "CWindowWnd.h"
#include "WindowApi.h"
#include "detail/CCopyDataClient.h"
#include "detail/CHostWidget.h"
#include "detail/CWindowTable.h"

#include <QString>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace duikit {

namespace {

std::string Utf8(const wchar_t* text)
{
    return QString::fromWCharArray(text ? text : L"").toStdString();
}

HWND FindLocal(const wchar_t* className, const wchar_t* title)
{
    for (HWND hwnd : detail::CWindowTable::Instance().LocalHandles()) {
        CWindowWnd* window = detail::CWindowTable::Instance().Window(hwnd);
        // Owned windows, such as dialogs over a main window, are not top-level and never match.
        if (!window || GetWindowOwner(hwnd))
            continue;
        if (className && std::wcscmp(window->GetWindowClassName(), className) != 0)
            continue;
        if (GetWindowText(hwnd) == (title ? title : L""))
            return hwnd;
    }
    return nullptr;
}

// Sockets of windows with this title, oldest process first.
std::vector<std::string> Candidates(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    // A folder that cannot be opened simply means no candidates.
    if (!dir)
        return names;
    // Own sockets are left out because FindLocal has already searched this process. The closing
    // dash matters: without it process 12 would also skip the sockets of process 123.
    const std::string own = prefix + std::to_string(getpid()) + "-";
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind(prefix, 0) == 0 && name.rfind(own, 0) != 0)
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

void RemoveIfStaleSocket(const std::string& path)
{
    // lstat looks at the entry itself and does not follow a symbolic link. Only a socket owned by
    // the effective user is unlinked, so another kind of file under that name stays.
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == geteuid())
        unlink(path.c_str());
}

HWND FindRemote(const wchar_t* className, const wchar_t* title)
{
    const std::string folder = detail::SocketFolder();
    if (folder.empty())
        return nullptr;
    detail::CopyDataRequest probe;
    probe.title = Utf8(title);
    // An empty class name in the probe stands for a caller who gave no class.
    probe.className = className ? Utf8(className) : std::string{};
    probe.msg = detail::kProbeMessage;
    for (const std::string& name : Candidates(folder, detail::SocketPrefix(probe.title))) {
        const std::string path = folder + "/" + name;
        detail::CopyDataReply reply;
        const auto outcome = detail::CCopyDataClient::Exchange(path, probe, reply);
        if (outcome == detail::CCopyDataClient::Outcome::Stale)
            RemoveIfStaleSocket(path);
        // A matching file name is only a hint; the reply decides. Any other outcome or status
        // moves on to the next candidate.
        if (outcome == detail::CCopyDataClient::Outcome::Answered && reply.status == detail::ReplyStatus::Handled)
            return detail::CWindowTable::Instance().AddRemote(path, probe.title);
    }
    return nullptr;
}

}  // namespace

HWND FindWindow(const wchar_t* className, const wchar_t* title)
{
    // FindLocal compares a null title as an empty one, so without this check it would return an
    // untitled window.
    if (!title || !*title)
        return nullptr;
    if (HWND local = FindLocal(className, title))
        return local;
    return FindRemote(className, title);
}

}  // namespace duikit
