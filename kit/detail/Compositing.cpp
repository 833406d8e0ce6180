/*
 * Decides from the Qt platform name and, only under xcb, by asking the X server for the owner of
 * the compositing manager's selection.
 */
#include "Compositing.h"

#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstring>

namespace duikit::detail {

namespace {

bool X11CompositorRunning()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    // A compositing manager shows that it runs by owning this selection; the name asks about
    // screen 0.
    static const char kSelection[] = "_NET_WM_CM_S0";
    // The 1 means only-if-exists, so a name never interned comes back as XCB_NONE and the owner
    // query below then yields no running manager.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, std::strlen(kSelection), kSelection), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool running = owner && owner->owner != XCB_NONE;
    // xcb leaves reply memory to the caller, and free accepts the null owner of a failed query.
    free(owner);
    free(atom);
    return running;
}

}  // namespace

bool CanBlendWindows()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform.startsWith(QLatin1String("wayland")))
        return true;
    return platform == QLatin1String("xcb") && X11CompositorRunning();
}

}  // namespace duikit::detail
