#pragma once

#include "Registry.h"

#include <initializer_list>
#include <string>
#include <string_view>

// The settings library's only way into the machine-wide key store: one key
// opened per call and closed again, so a value another program wrote is seen
// on the next call. Not part of the library's interface.
namespace settings_detail {

// The value, or empty when the key or value is missing or the value does not
// fit budgetBytes (two bytes per character, one character for the end).
std::wstring ReadKeyString(std::wstring_view keyPath, std::wstring_view valueName, platform::DWORD budgetBytes,
                           bool createKeyIfMissing);

struct KeyString {
    std::wstring_view name;
    std::wstring_view value;
};

// Creates the key when missing and writes every value in the given order,
// including those after a failed one; true when all of them were stored.
bool WriteKeyStrings(std::wstring_view keyPath, std::initializer_list<KeyString> values);

// True when the key and everything below it is gone, also when it never existed.
bool DeleteKeyTree(std::wstring_view keyPath);

}  // namespace settings_detail
