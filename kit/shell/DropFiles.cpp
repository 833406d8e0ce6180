/*
 * Keeps the path lists of open drops in one table keyed by handle value. CreateDrop stores a list
 * and hands out its key, DragQueryFile can read it repeatedly, and DragFinish removes it, after
 * which the handle finds nothing.
 */
#include "DropFiles.h"

#include "CWindowWnd.h"
#include "detail/CHostWidget.h"
#include "detail/CWindowTable.h"
#include "detail/DropRegistry.h"

#include <algorithm>
#include <map>

namespace duikit {

namespace {

struct Drops {
    std::map<std::uintptr_t, std::vector<std::wstring>> open;
    std::uintptr_t next = 0x20000;
};

Drops& TheDrops()
{
    static Drops drops;
    return drops;
}

const std::vector<std::wstring>* Find(HDROP hDrop)
{
    auto& open = TheDrops().open;
    const auto it = open.find(reinterpret_cast<std::uintptr_t>(hDrop));
    return it == open.end() ? nullptr : &it->second;
}

}  // namespace

namespace detail {

HDROP CreateDrop(std::vector<std::wstring> paths)
{
    Drops& drops = TheDrops();
    // Handles are counter values, not addresses: the first drop gets 0x20004, the second 0x20008.
    drops.next += 4;
    drops.open[drops.next] = std::move(paths);
    return reinterpret_cast<HDROP>(drops.next);
}

}  // namespace detail

void DragAcceptFiles(HWND hwnd, bool accept)
{
    CWindowWnd* window = detail::CWindowTable::Instance().Window(hwnd);
    if (window && window->GetHostWidget())
        window->GetHostWidget()->setAcceptDrops(accept);
}

UINT DragQueryFile(HDROP hDrop, UINT index, wchar_t* buffer, UINT cch)
{
    const std::vector<std::wstring>* paths = Find(hDrop);
    if (!paths)
        return 0;
    // Tested before the range check, which would turn the request for the count into 0.
    if (index == kDragQueryCount)
        return static_cast<UINT>(paths->size());
    if (index >= paths->size())
        return 0;
    const std::wstring& path = (*paths)[index];
    if (!buffer)
        return static_cast<UINT>(path.size());
    // cch is unsigned, so cch - 1 below would wrap to the largest UINT and no longer limit the
    // copy.
    if (cch == 0)
        return 0;
    // A 10-character path with cch 8 gives 7 characters and the zero in buffer[7].
    const auto copied = static_cast<UINT>(std::min<std::size_t>(path.size(), cch - 1));
    std::copy_n(path.data(), copied, buffer);
    buffer[copied] = L'\0';
    return copied;
}

void DragFinish(HDROP hDrop)
{
    TheDrops().open.erase(reinterpret_cast<std::uintptr_t>(hDrop));
}

}  // namespace duikit
