#pragma once

#include <string>

// The product key "SOFTWARE\Pictavo" of the machine-wide key store: what the
// installation is. The installer writes it, the updater records a new version
// in it, the converter and the uninstaller read it, the uninstaller deletes it.
// Every call opens the key, handles one item or record and closes it again.
// No reader fails: a missing, unreadable or over-long value yields its
// default. Reading creates the (empty) key when it is missing, as every
// program of the product always has. Writers report whether every value was
// stored; their callers log a failure.

inline constexpr wchar_t kProductKeyPath[] = L"SOFTWARE\\Pictavo";

std::wstring ReadAppName();     // "appname", default "Pictavo"
std::wstring ReadVersionStr();  // "version_str", possibly empty
std::wstring ReadChannel();     // "channel", default "guanwan"
std::wstring ReadInstallDir();  // "installDir", possibly empty
// The key store's "MachineId", else "MACHINE"/"machineId" of the file.
std::wstring ReadMachineId(const std::wstring& configPath);

// What the uninstall report names, each read with room for 127 characters:
// "version_str" (default "1.0.0.0": the version every installer records when
// its package names none), "channel" (default empty: a report must not claim
// the default channel for an installation that recorded none) and the
// machine id as ReadMachineId finds it.
struct InstalledIdentity {
    std::wstring version;
    std::wstring channel;
    std::wstring machineId;
};
InstalledIdentity ReadInstalledIdentity(const std::wstring& configPath);

// What the installer records once the files are in place, written in the
// order "version_str", "channel", "installDir", "appname".
struct ProductRecord {
    std::wstring version;
    std::wstring channel;
    std::wstring installDir;
    std::wstring appName;
};
[[nodiscard]] bool WriteProductRecord(const ProductRecord& record);

// "MachineId", written by the installer beside the file's copy.
[[nodiscard]] bool WriteProductMachineId(const std::wstring& machineId);

// The updater's record of an applied update: "version" and "version_str".
[[nodiscard]] bool WriteUpdatedVersion(const std::wstring& version);

// True when no product key is left afterwards (also when there was none).
[[nodiscard]] bool DeleteProductKey();
