#pragma once

#include <string>

// "config.ini" in the installation folder: the user's choices, the service
// addresses and the converter's state flags. Every reader reads the file
// afresh; none fails: a missing, unreadable or over-long item yields its
// default. Writers create the file when it is missing and report whether the
// item was stored; their callers log a failure.

inline constexpr char kConfigFileName[] = "config.ini";

// Folder of the running program + "/config.ini".
std::wstring GetConfigPath();
// folder + "/config.ini", for a program that is given its folder.
std::wstring ConfigPathIn(const std::wstring& folder);

// "CONFIG"/"LogLevel", edited by hand only; default 1.
int ReadLogLevel(const std::wstring& configPath);

// "CONFIG"/"out_dir": the output folder the user picked, possibly empty.
std::wstring ReadOutDir(const std::wstring& configPath);
[[nodiscard]] bool WriteOutDir(const std::wstring& configPath, const std::wstring& folder);

// "CONFIG"/"version": the version the updater installed last.
[[nodiscard]] bool WriteConfigVersion(const std::wstring& configPath, const std::wstring& version);

// "MACHINE"/"MachineId": the file's copy of the machine identifier, read when
// the key store has none (ProductKey.h, ReadMachineId).
std::wstring ReadConfigMachineId(const std::wstring& configPath);
[[nodiscard]] bool WriteConfigMachineId(const std::wstring& configPath, const std::wstring& machineId);

// "CONFIG"/"ReportUrlBase": the installer's report address (install.ini's
// ReportUrlBase), kept for the uninstaller's report; empty when none.
std::wstring ReadReportUrlBase(const std::wstring& configPath);
[[nodiscard]] bool WriteReportUrlBase(const std::wstring& configPath, const std::wstring& urlBase);

// "Config"/"install_stattistics" (spelled so): true, also when missing, while
// the installation report is still to be sent. Clearing writes "0".
bool IsInstallReportDue(const std::wstring& configPath);
[[nodiscard]] bool ClearInstallReportDue(const std::wstring& configPath);

// The saved sign-in key: protected for this user and machine, then Base64 in
// "Config"/"key". An empty key writes "key=". Writing reports false when the
// key could not be protected or stored; nothing is ever stored in the clear.
std::wstring ReadSavedKey(const std::wstring& configPath);
[[nodiscard]] bool WriteSavedKey(const std::wstring& configPath, const std::wstring& key);

// Service addresses: the file's text, or https on the service host with the
// endpoint's path. The host is "Config"/"service_host", default
// kDefaultServiceHost, so a deployment points every default at its service by
// one line.
inline constexpr wchar_t kDefaultServiceHost[] = L"service.pictavo.example";
std::wstring ReadServiceHost(const std::wstring& configPath);
std::wstring ReadInstallStatisticsUrl(const std::wstring& configPath);
std::wstring ReadLoginUrl(const std::wstring& configPath);
std::wstring ReadVersionUrl(const std::wstring& configPath);
