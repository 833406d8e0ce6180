#pragma once

#include <optional>
#include <string>
#include <string_view>

// Per-user protection of small secrets (the saved sign-in key): bytes sealed
// here open again only for the same user account on the same machine.
//
// A sealed blob is a 5-byte header (4 magic bytes and a version byte), a
// 12-byte random nonce, the AES-256-GCM ciphertext and its 16-byte tag; the
// header is authenticated too. The key is derived with HKDF-SHA256 from a
// random 32-byte secret of the user, kept in "$XDG_DATA_HOME/pictavo-protect/"
// (folder 0700, file 0600, made on first Protect), and the machine id
// ("/etc/machine-id"; PICTAVO_MACHINE_ID_FILE names another file). A secret
// file or folder that another account owns or that group or others may access
// is never used. Thread-safe; nothing is cached, so every call reads the secret.
namespace platform {

// None when no key can be had (unusable secret, no machine id, no randomness).
std::optional<std::string> Protect(std::string_view plain);

// None for anything that was not sealed with this user's key on this machine,
// or was changed or cut after sealing.
std::optional<std::string> Unprotect(std::string_view blob);

// True when `bytes` start like a sealed blob, so callers can tell them from
// plain bytes stored by an older version.
bool HasProtectionHeader(std::string_view bytes);

}  // namespace platform
