/*
 * Hands a target to the installed handler or, without one, to the desktop through Qt. Text that
 * starts with a slash becomes a file URL; other text is parsed as a URL.
 */
#include "ShellOpen.h"

#include "detail/CKitApplication.h"
#include "detail/QtConvert.h"

#include <QDesktopServices>
#include <QUrl>

namespace duikit {

namespace {

std::function<bool(const std::wstring&)>& Handler()
{
    static std::function<bool(const std::wstring&)> handler;
    return handler;
}

}  // namespace

bool ShellOpen(const std::wstring& target)
{
    if (target.empty())
        return false;
    // Comes before the application object is requested, so this path needs none; the handler's
    // answer is returned unchanged.
    if (Handler())
        return Handler()(target);
    detail::CKitApplication::Instance();
    const QString text = detail::ToQString(target);
    // A path is a path, even when it contains "://"-like pieces.
    const QUrl url = text.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(text) : QUrl(text);
    return QDesktopServices::openUrl(url);
}

void SetShellOpenHandler(std::function<bool(const std::wstring&)> handler)
{
    Handler() = std::move(handler);
}

}  // namespace duikit
