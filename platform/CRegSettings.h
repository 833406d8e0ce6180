#pragma once

#include "Registry.h"

#include <string_view>

// The registry class of all four programs: one open key of the key store, read
// and written one string value at a time, plus removal of a whole key tree
// (installer and uninstaller pass Handle() as the parent of DeleteTree). Not
// shared between threads; every reader opens its own object.
class CRegSettings {
public:
    CRegSettings() = default;
    virtual ~CRegSettings();
    CRegSettings(const CRegSettings&) = delete;
    CRegSettings& operator=(const CRegSettings&) = delete;

    // Opens `subKey` with full access, creating it when missing and asked to.
    // On failure Handle() stays null; returns whether a key is open.
    bool Open(platform::HKEY root, std::wstring_view subKey, bool use64BitView, bool createIfMissing);

    // Does nothing without an open key. `bufferBytes` is counted as on Windows
    // (two bytes per character, so the buffer holds bufferBytes / 2 wchar_t);
    // a value that does not fit leaves the buffer untouched, so a zeroed buffer
    // reads as empty.
    void ReadString(std::wstring_view valueName, wchar_t* buffer, platform::DWORD bufferBytes);
    bool WriteString(std::wstring_view valueName, std::wstring_view text);

    // Deletes `subKeyName` under `parent` with every key below it; returns a
    // system error code (ERROR_INVALID_HANDLE for a null parent, the first
    // failure of a child as soon as it happens).
    platform::LSTATUS DeleteTree(platform::HKEY parent, std::wstring_view subKeyName);

    void Close();

    platform::HKEY Handle() const { return m_key; }

private:
    platform::DWORD Access() const;

    platform::HKEY m_key = nullptr;
    bool m_use64BitView = false;
};
