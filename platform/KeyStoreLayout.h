#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Where the key store lives and how a key name becomes a directory name.
//
// Every key is a directory; its values live in the file ".values" inside it.
// A key name is case-folded, then written as UTF-8 with "%XX" escapes for
// bytes below 0x20, 0x7F, "%", "/", "~" and a leading ".", so the result is
// always one plain path component: "/" cannot split it, "." and ".." cannot
// occur, and nothing a key is called can collide with the dot files the store
// keeps beside its sub-keys. Names whose escaped form exceeds 200 bytes keep
// their first 180 bytes followed by "~" and a 64-bit hash of the whole folded
// name, which stays well inside the file system's limit of 255 bytes ("~" is
// otherwise always escaped, so such names never meet an ordinary one).
namespace platform {

// $PICTAVO_REGISTRY_DIR, else /var/lib/pictavo-registry for root, else
// $XDG_STATE_HOME/pictavo-registry ($HOME/.local/state when unset). Read on
// every call, so a changed environment takes effect at once.
std::filesystem::path KeyStoreRoot();

// The store an installer running as root wrote, which every other account
// reads beneath its own (Registry.h): $PICTAVO_MACHINE_REGISTRY_DIR when set. Otherwise none
// when $PICTAVO_REGISTRY_DIR is set, so a configured store stays alone, and
// none for root, whose own store is the machine-wide one; else
// /var/lib/pictavo-registry. Never the same folder as KeyStoreRoot().
std::optional<std::filesystem::path> MachineKeyStoreRoot();

std::string KeyDirectoryName(std::wstring_view keyName);
// The name back from a directory name, for keys whose own record of their
// spelling is missing: folded, and for hashed names only the directory name.
std::wstring KeyNameFromDirectoryName(std::string_view directoryName);
// False for the store's own files and for anything that is not a key.
bool IsKeyDirectoryName(std::string_view directoryName);

std::filesystem::path KeyValuesFile(const std::filesystem::path& keyDirectory);

}  // namespace platform
