/*
 * Keeps one entry per window and icon id, and turns Qt's tray activations into messages posted to
 * the owning window. Shell_NotifyIcon adds, changes or deletes entries, and Apply merges the
 * flagged fields into the stored data before passing them to Qt. Without a tray the entry is still
 * kept, only without an icon: adding and modifying then return false, while tips and simulated
 * clicks still work.
 */
#include "TrayIcon.h"

#include "KitConstants.h"
#include "MessageApi.h"
#include "ResourceRegistry.h"
#include "detail/CKitApplication.h"
#include "detail/QtConvert.h"
#include "detail/ResourceIcons.h"

#include <QSystemTrayIcon>

#include <map>
#include <memory>
#include <utility>

namespace duikit {

namespace {

struct TrayEntry {
    NOTIFYICONDATA data;
    std::unique_ptr<QSystemTrayIcon> icon;  // null without a tray host
};

using TrayKey = std::pair<HWND, UINT>;

std::map<TrayKey, TrayEntry>& Entries()
{
    static std::map<TrayKey, TrayEntry> entries;
    return entries;
}

void Post(const NOTIFYICONDATA& data, UINT mouseMessage)
{
    // An entry that was never given a callback message stays silent. Otherwise the window gets the
    // icon's id in wParam and the mouse message in lParam.
    if (data.uFlags & NIF_MESSAGE)
        PostMessage(data.hWnd, data.uCallbackMessage, data.uID, mouseMessage);
}

UINT MouseMessageOf(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Context:
        return WM_RBUTTONDOWN;
    case QSystemTrayIcon::DoubleClick:
        return WM_LBUTTONDBLCLK;
    // A plain click, a middle click and an unknown reason all count as a left press.
    default:
        return WM_LBUTTONDOWN;
    }
}

void Apply(TrayEntry& entry, const NOTIFYICONDATA& data)
{
    if (data.uFlags & NIF_MESSAGE) {
        // The flag is added and not cleared again, so a later change of the tip alone keeps the
        // callback.
        entry.data.uFlags |= NIF_MESSAGE;
        entry.data.uCallbackMessage = data.uCallbackMessage;
    }
    if (data.uFlags & NIF_ICON)
        entry.data.hIcon = data.hIcon;
    if (data.uFlags & NIF_TIP)
        std::copy(std::begin(data.szTip), std::end(data.szTip), std::begin(entry.data.szTip));
    // Ends a tip that was copied without a zero, since its readers expect a terminated string.
    entry.data.szTip[127] = L'\0';
    if (!entry.icon)
        return;
    // The icon handle is the resource id itself, as LoadIcon makes it, so it is cast back to a
    // number.
    entry.icon->setIcon(
        detail::IconFromResource(static_cast<UINT>(reinterpret_cast<std::uintptr_t>(entry.data.hIcon))));
    entry.icon->setToolTip(QString::fromWCharArray(entry.data.szTip));
}

bool Add(const NOTIFYICONDATA& data)
{
    TrayEntry& entry = Entries()[{data.hWnd, data.uID}];
    entry.data.hWnd = data.hWnd;
    entry.data.uID = data.uID;
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        entry.icon = std::make_unique<QSystemTrayIcon>();
        const TrayKey key{data.hWnd, data.uID};
        // Captures the key instead of the entry and looks it up at each activation, so the handler
        // holds no reference to an erased entry.
        QObject::connect(entry.icon.get(), &QSystemTrayIcon::activated, [key](QSystemTrayIcon::ActivationReason why) {
            const auto it = Entries().find(key);
            if (it != Entries().end())
                Post(it->second.data, MouseMessageOf(why));
        });
    }
    Apply(entry, data);
    // Shown after Apply, so it appears with its picture and tip already set.
    if (entry.icon)
        entry.icon->show();
    return entry.icon != nullptr;
}

}  // namespace

bool Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA* data)
{
    if (!data)
        return false;
    detail::CKitApplication::Instance();
    const auto it = Entries().find({data->hWnd, data->uID});
    switch (message) {
    case NIM_ADD:
        // A second add for the same window and id fails and leaves the first entry unchanged.
        return it == Entries().end() && Add(*data);
    case NIM_MODIFY:
        if (it == Entries().end())
            return false;
        Apply(it->second, *data);
        return it->second.icon != nullptr;
    case NIM_DELETE:
        if (it == Entries().end())
            return false;
        // Erasing the entry destroys its QSystemTrayIcon, which takes the icon off the tray.
        Entries().erase(it);
        return true;
    default:
        return false;
    }
}

HICON LoadIcon(HINSTANCE, UINT resourceId)
{
    // Id 0 would become a null handle, the same as failure, so it is refused like an id without an
    // ICON resource.
    if (resourceId == 0 || FindResource(resourceId, L"ICON").Empty())
        return nullptr;
    return reinterpret_cast<HICON>(static_cast<std::uintptr_t>(resourceId));
}

bool SimulateTrayClick(HWND hwnd, UINT id, UINT mouseMessage)
{
    const auto it = Entries().find({hwnd, id});
    if (it == Entries().end())
        return false;
    // Takes the same route as a real click, so the callback message must have been set here too.
    Post(it->second.data, mouseMessage);
    return true;
}

CDuiString GetTrayTip(HWND hwnd, UINT id)
{
    const auto it = Entries().find({hwnd, id});
    return it == Entries().end() ? CDuiString{} : CDuiString(it->second.data.szTip);
}

}  // namespace duikit
