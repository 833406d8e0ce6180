#pragma once

#include "SystemErrors.h"

#include <cstdint>
#include <string>
#include <string_view>

// The machine-wide key store that stands in for HKEY_LOCAL_MACHINE: a
// directory tree under KeyStoreRoot() (see KeyStoreLayout.h for the layout,
// KeyValues.h for the value file). Key paths use "\" between names (empty
// names are skipped, each name at most 255 characters); key and value names
// match without regard to case. Only REG_SZ values exist. There is one view:
// the 32/64-bit flags are accepted and change nothing, and the access mask is
// accepted as given (file permissions decide what is allowed).
//
// An ordinary user's store lies above the machine-wide one root's installer
// wrote (MachineKeyStoreRoot), as a legacy program sees the registry where it
// may not write: a value is looked up in the user's store first, then in the
// machine-wide one; a key exists when either has it; sub-keys are listed from
// both. Writes, and the keys they need, go to the user's store only; deleting a
// key only the machine-wide store has is ERROR_ACCESS_DENIED.
//
// Every change is atomic and serialised per key (AtomicFile); creating and
// deleting a key also holds its parent's lock, so a key never loses a sub-key
// being created while it is deleted. A handle names a key path: once that key
// is deleted, writes through the handle fail with ERROR_KEY_DELETED.
//
// All functions are safe to call from any thread and return a system error
// code (SystemErrors.h).
namespace platform {

struct KeyHandleTag;
using HKEY = KeyHandleTag*;

inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002u});

constexpr DWORD KEY_READ = 0x20019;
constexpr DWORD KEY_WRITE = 0x20006;
constexpr DWORD KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD KEY_WOW64_64KEY = 0x0100;
constexpr DWORD KEY_WOW64_32KEY = 0x0200;

LSTATUS RegOpenKey(HKEY parent, std::wstring_view subKey, DWORD access, HKEY* result);
// Opens the key, creating it and any missing keys on its path.
LSTATUS RegCreateKey(HKEY parent, std::wstring_view subKey, DWORD access, HKEY* result);
LSTATUS RegCloseKey(HKEY key);

// *bufferBytes is the caller's budget counted as on Windows, two bytes per
// UTF-16 unit; `buffer` must hold *bufferBytes / 2 wchar_t. A value needs
// 2 x (UTF-16 units + 1) bytes; when that does not fit the result is
// ERROR_MORE_DATA, the buffer is left untouched and *bufferBytes says what was
// needed (so a 128-byte budget takes at most 63 characters). A null buffer
// only asks for the size. On success the text is zero-terminated.
LSTATUS RegQueryString(HKEY key, std::wstring_view valueName, wchar_t* buffer, DWORD* bufferBytes);
LSTATUS RegSetString(HKEY key, std::wstring_view valueName, std::wstring_view text);

// Sub-keys in a stable order; ERROR_NO_MORE_ITEMS past the last one.
LSTATUS RegEnumKey(HKEY key, DWORD index, std::wstring& name);
// Deletes a key without sub-keys (ERROR_ACCESS_DENIED when it has some).
LSTATUS RegDeleteKey(HKEY parent, std::wstring_view subKey);

}  // namespace platform
