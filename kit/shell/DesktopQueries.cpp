/*
 * Answers pointer and screen questions through Qt. Each function asks for the application object
 * before it touches QCursor or the screens, because those need a running QGuiApplication.
 */
#include "DesktopQueries.h"

#include "CWindowWnd.h"
#include "detail/CHostWidget.h"
#include "detail/CKitApplication.h"
#include "detail/CWindowTable.h"
#include "detail/QtConvert.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace duikit {

bool GetCursorPos(POINT* pt)
{
    if (!pt)
        return false;
    detail::CKitApplication::Instance();
    const QPoint at = QCursor::pos();
    *pt = POINT{at.x(), at.y()};
    return true;
}

bool SetCursorPos(int x, int y)
{
    detail::CKitApplication::Instance();
    QCursor::setPos(x, y);
    return true;
}

RECT GetWorkArea(HWND hwnd)
{
    detail::CKitApplication::Instance();
    CWindowWnd* window = detail::CWindowTable::Instance().Window(hwnd);
    QScreen* screen = window && window->GetHostWidget() ? window->GetHostWidget()->screen() : nullptr;
    // Also the way out for a handle without a host widget. With no screen at all the result is an
    // empty rectangle.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? detail::ToRect(screen->availableGeometry()) : RECT{};
}

}  // namespace duikit
