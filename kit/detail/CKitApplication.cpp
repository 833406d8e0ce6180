#include "CKitApplication.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFont>
#include <QThread>

#include <unistd.h>

#include <string>

namespace duikit::detail {

namespace {

std::atomic<CKitApplication*> g_instance{nullptr};

const QEvent::Type kQuitEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

std::string ProgramName()
{
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string full = n > 0 ? std::string(path, static_cast<size_t>(n)) : "duikit";
    return full.substr(full.find_last_of('/') + 1);
}

QApplication* EnsureQApplication()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return app;
    // QApplication keeps references to argc and argv for its whole life.
    static std::string name = ProgramName();
    static int argc = 1;
    static char* argv[] = {name.data(), nullptr};
    return new QApplication(argc, argv);
}

}  // namespace

CKitApplication::CKitApplication()
{
    EnsureQApplication();
    QApplication::setQuitOnLastWindowClosed(false);
    SubstituteFonts();
}

CKitApplication& CKitApplication::Instance()
{
    if (CKitApplication* existing = g_instance.load())
        return *existing;
    // Reachable through g_instance for the process's life, like the QApplication.
    auto* created = new CKitApplication();
    g_instance.store(created);
    return *created;
}

CKitApplication* CKitApplication::Existing()
{
    return g_instance.load();
}

void CKitApplication::SubstituteFonts()
{
    // Layouts name the Windows UI font; metrics must not depend on what the
    // locale would pick instead, so a CJK font is named explicitly.
    const QStringList cjk{QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")};
    QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei"), cjk);
    QFont::insertSubstitutions(QString::fromUtf8("微软雅黑"), cjk);
}

void CKitApplication::RunLoop(QEventLoop& loop)
{
    if (m_quitting)
        return;
    m_loops.push_back(&loop);
    loop.exec();
    m_loops.pop_back();
}

void CKitApplication::RequestQuit(int code)
{
    m_quitCode = code;
    QCoreApplication::postEvent(this, new QEvent(kQuitEvent));
}

bool CKitApplication::IsUiThread() const
{
    return QThread::currentThread() == thread();
}

bool CKitApplication::event(QEvent* e)
{
    if (e->type() != kQuitEvent)
        return QObject::event(e);
    m_quitting = true;
    for (QEventLoop* loop : m_loops)
        loop->exit(m_quitCode);
    return true;
}

}  // namespace duikit::detail
