#pragma once

#include "PackageManifest.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// What the updater learns of a file by reading it: its SHA-256 and whether it
// is a program or library by content (the ELF magic), whatever its name says.

Sha256Digest Sha256Of(std::string_view bytes);

// Reads path block by block without following a link; nullopt when it cannot
// be read or shouldStop answered true between two blocks.
std::optional<Sha256Digest> Sha256OfFile(const std::string& path, const std::function<bool()>& shouldStop = {});

bool StartsWithElfMagic(std::string_view bytes);
// False too when the file cannot be read.
bool IsElfFile(const std::string& path);
