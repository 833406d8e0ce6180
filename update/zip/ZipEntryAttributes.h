#pragma once

#include "ZipEntry.h"

#include <cstdint>
#include <sys/types.h>

// Fills attributes and unixMode of entry from the archive's "made by" host
// and the external attributes. Only permission bits survive from a Unix mode:
// the file type (links, devices, FIFOs) and setuid, setgid and sticky bits are
// never carried over, so every entry becomes a plain file or a folder.
void SetEntryAttributes(ZipEntry& entry, unsigned hostSystem, std::uint32_t externalAttributes);

// Permission bits for the file written for entry: the Unix permissions when the
// archive has them, else rw-r--r--; read-only entries lose every write bit.
mode_t FileModeFor(const ZipEntry& entry);
