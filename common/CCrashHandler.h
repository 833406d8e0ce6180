#pragma once

#include <optional>
#include <string>

// What a program does when it crashes. Fatal signals (and std::terminate,
// which ends in SIGABRT) write a crash report - signal, fault address, thread
// and backtrace - to the program's own path + ".dmp", replacing an older one.
// Then the same program is started afresh with its arguments untouched and
// PICTAVO_CRASH_REPORT naming the report, and the crashed process ends with
// its signal. The fresh process finds TakeCrashNotice set and shows the notice
// instead of starting normally; a crash while it does so starts nothing more.
//
// One object, constructed first thing in main, installs the handlers; its
// destruction puts the previous ones back. Main thread only.
class CCrashHandler {
public:
    CCrashHandler();
    ~CCrashHandler();
    CCrashHandler(const CCrashHandler&) = delete;
    CCrashHandler& operator=(const CCrashHandler&) = delete;

    // In a process started after a crash: the notice to show (the report was
    // written, or it could not be), handed out once. Empty in a normal start.
    static std::optional<std::wstring> TakeCrashNotice();

    static constexpr const wchar_t* kReportWrittenNotice =
        L"本程序遇到未处理的异常，MiniDump文件已经生成在程序的运行目录。";
    static constexpr const wchar_t* kReportFailedNotice = L"本程序遇到未处理的异常，生成MiniDump文件失败";
};
