#pragma once

#include <string>
#include <sys/types.h>

// The running program's folder, and finding and starting programs by the
// names and command lines the programs were designed with.

// Folder of the running program, without a trailing "/"; empty when unknown.
std::wstring GetModuleDir();

// The lowest process id whose program file name is exactly `exeName`
// ("Update.exe" does not match "update.exe").
bool FindProcessByName(const std::wstring& exeName, pid_t& pid);

// Starts the command line's program (its first token) without waiting. On
// failure sends "CreateProcess failed. Error: <errno>" to the debugger output
// and returns false. `hidden` is accepted for the installer's calls and has
// no effect: Linux programs open no console and choose their own windows.
bool LaunchProcess(const std::wstring& commandLine, bool hidden = false);

// As LaunchProcess, then waits without limit; `exitCode` gets the program's
// exit code (128 + signal when a signal ended it), or -1 when it could not be
// started.
bool LaunchProcessAndWait(const std::wstring& commandLine, int& exitCode);

// As FindProcessByName, among the processes this user may end: root's search
// takes anybody's (an installation of root's is the machine's), any other
// user's only processes of the same real user, so a program of another
// account that carries the name is never taken.
bool FindOwnProcessByName(const std::wstring& exeName, pid_t& pid);
