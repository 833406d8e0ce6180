/*
 * Opens one machine-wide key per call through a local CRegSettings object, then reads a value,
 * writes a group of values or deletes the tree.
 */
#include "KeyStoreAccess.h"

#include "CRegSettings.h"

#include <vector>

namespace settings_detail {

std::wstring ReadKeyString(std::wstring_view keyPath, std::wstring_view valueName, platform::DWORD budgetBytes,
                           bool createKeyIfMissing)
{
    CRegSettings reg;
    reg.Open(platform::HKEY_LOCAL_MACHINE, keyPath, false, createKeyIfMissing);
    // The budget counts two bytes per character, so 128 bytes give 64 elements. They start as
    // zeros, so a read that stores nothing returns an empty string. The budget must be at least 2
    // to leave a terminator.
    std::vector<wchar_t> buffer(budgetBytes / sizeof(char16_t), L'\0');
    reg.ReadString(valueName, buffer.data(), budgetBytes);
    return buffer.data();
}

bool WriteKeyStrings(std::wstring_view keyPath, std::initializer_list<KeyString> values)
{
    CRegSettings reg;
    if (!reg.Open(platform::HKEY_LOCAL_MACHINE, keyPath, false, true))
        return false;
    bool stored = true;
    // WriteString stands before stored in the condition; the other way round, one failure would
    // skip the remaining writes.
    for (const KeyString& value : values)
        stored = reg.WriteString(value.name, value.value) && stored;
    return stored;
}

bool DeleteKeyTree(std::wstring_view keyPath)
{
    CRegSettings reg;
    const platform::LSTATUS status = reg.DeleteTree(platform::HKEY_LOCAL_MACHINE, keyPath);
    return status == platform::ERROR_SUCCESS || status == platform::ERROR_FILE_NOT_FOUND;
}

}  // namespace settings_detail
