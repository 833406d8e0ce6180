#include "CPaintManagerUI.h"

#include "detail/CKitApplication.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QString>

#include <unistd.h>

namespace duikit {

namespace {

HINSTANCE g_instance = nullptr;

std::wstring& ResourcePath()
{
    static std::wstring path;
    return path;
}

std::wstring WithSlash(std::wstring path)
{
    if (!path.empty() && path.back() != L'/') path += L'/';
    return path;
}

}  // namespace

void CPaintManagerUI::SetInstance(HINSTANCE hInstance)
{
    g_instance = hInstance;
    detail::CKitApplication::Instance();
}

HINSTANCE CPaintManagerUI::GetInstance() { return g_instance; }

std::wstring CPaintManagerUI::GetInstancePath()
{
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    const QString exe = QString::fromUtf8(path, n > 0 ? n : 0);
    return WithSlash(exe.left(exe.lastIndexOf(QLatin1Char('/'))).toStdWString());
}

void CPaintManagerUI::SetResourcePath(const std::wstring& path) { ResourcePath() = WithSlash(path); }

const std::wstring& CPaintManagerUI::GetResourcePath() { return ResourcePath(); }

void CPaintManagerUI::MessageLoop()
{
    auto& app = detail::CKitApplication::Instance();
    QEventLoop loop;
    app.RunLoop(loop);
    app.EndQuit();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace duikit
