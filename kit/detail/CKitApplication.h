#pragma once

#include <QObject>

#include <atomic>
#include <vector>

class QEventLoop;

namespace duikit::detail {

// Owns the process's QApplication (created on the thread that first asks for
// it, which becomes the UI thread) and the stack of running message loops, so
// a quit message ends every loop, nested modal ones included.
class CKitApplication : public QObject {
public:
    // UI thread only; creates the application on first use.
    static CKitApplication& Instance();
    // Any thread; null before the application exists.
    static CKitApplication* Existing();

    // Runs the loop until it is quit or a quit message arrives; returns at once
    // while a quit is unwinding the loops.
    void RunLoop(QEventLoop& loop);
    // Any thread.
    void RequestQuit(int code);
    bool IsQuitting() const { return m_quitting; }
    int QuitCode() const { return m_quitCode; }
    void EndQuit() { m_quitting = false; }
    bool IsUiThread() const;

protected:
    bool event(QEvent* e) override;

private:
    CKitApplication();
    static void SubstituteFonts();

    std::vector<QEventLoop*> m_loops;
    bool m_quitting = false;
    std::atomic<int> m_quitCode{0};
};

}  // namespace duikit::detail
