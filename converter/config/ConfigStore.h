#pragma once

#include <string>

// The converter's view of its two persistent stores: the product key
// "SOFTWARE\Pictavo" in the machine-wide key store and "config.ini" beside the
// program. Every reader opens the store, reads one item and closes it again,
// so a value written by another program is seen on the next call. No reader
// fails: a missing, unreadable or over-long item yields its default.

// Folder of the running program + "/config.ini".
std::wstring GetConfigPath();

// Product key values; reading creates the (empty) product key when missing.
std::wstring ReadAppName();     // "appname", default "Pictavo"
std::wstring ReadVersionStr();  // "version_str", possibly empty
std::wstring ReadChannel();     // "channel", default "guanwan"
// The key store's "MachineId", else "MACHINE"/"machineId" of the file.
std::wstring ReadMachineId(const std::wstring& configPath);

std::wstring ReadOutDir(const std::wstring& configPath);

// The saved sign-in key: protected for this user and machine, then Base64 in
// "Config"/"key". An empty key writes "key=". Writing reports false when the
// key could not be protected or stored; nothing is ever stored in the clear.
std::wstring ReadSavedKey(const std::wstring& configPath);
bool WriteSavedKey(const std::wstring& configPath, const std::wstring& key);

// Service addresses: the file's text, or https on the service host with the
// endpoint's path. The host is "Config"/"service_host", default
// kDefaultServiceHost, so a deployment points every default at its service by
// one line.
inline constexpr wchar_t kDefaultServiceHost[] = L"service.pictavo.example";
std::wstring ReadServiceHost(const std::wstring& configPath);
std::wstring ReadInstallStatisticsUrl(const std::wstring& configPath);
std::wstring ReadLoginUrl(const std::wstring& configPath);
std::wstring ReadVersionUrl(const std::wstring& configPath);
