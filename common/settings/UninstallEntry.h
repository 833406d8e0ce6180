#pragma once

#include <string>

// The system's uninstall entry of the product,
// "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Pictavo" in the
// machine-wide key store: written by the installer once the product is
// recorded, deleted with the product key by the uninstaller.

inline constexpr wchar_t kUninstallEntryPath[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pictavo";
inline constexpr wchar_t kPublisherName[] = L"Quillbrook";

struct UninstallEntry {
    std::wstring displayIcon;      // "DisplayIcon"
    std::wstring displayName;      // "DisplayName"
    std::wstring displayVersion;   // "DisplayVersion"
    std::wstring publisher;        // "Publisher"
    std::wstring uninstallString;  // "UninstallString"
    std::wstring urlInfoAbout;     // "URLInfoAbout"

    bool operator==(const UninstallEntry&) const = default;
};

// The entry of an installation: the icon "icon.ico" and the uninstaller
// "Uninst.exe" in installDir, the publisher kPublisherName and the home page
// on serviceHost (ConfigFile.h, ReadServiceHost).
UninstallEntry UninstallEntryFor(const std::wstring& installDir, const std::wstring& appName,
                                 const std::wstring& version, const std::wstring& serviceHost);

// Creates the entry when missing and writes every value, in the order of the
// struct; true when all were stored.
[[nodiscard]] bool WriteUninstallEntry(const UninstallEntry& entry);

// Each value up to 1023 characters; a missing one (or a missing entry) reads
// as empty. Reading never creates the entry.
UninstallEntry ReadUninstallEntry();

// True when no entry is left afterwards (also when there was none).
[[nodiscard]] bool DeleteUninstallEntry();
