/*
 * Drives Qt's event processing by hand for callers outside a running loop, creating the
 * application object first.
 */
#include "MessagePump.h"

#include "detail/CKitApplication.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

namespace duikit {

void PumpPendingMessages()
{
    detail::CKitApplication::Instance();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Without a running event loop, processEvents leaves deleteLater objects alone, so they are
    // delivered explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool PumpMessagesUntil(const std::function<bool()>& done, int timeoutMs)
{
    detail::CKitApplication::Instance();
    QElapsedTimer clock;
    clock.start();
    // done() is tested before the clock, so a condition already met succeeds even with a timeout
    // of 0.
    while (!done()) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

}  // namespace duikit
