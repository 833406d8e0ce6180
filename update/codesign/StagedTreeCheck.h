#pragma once

#include <string>
#include <vector>

// The updater installs only programs and libraries signed by its own signer.

// True for names ending in ".exe", ".dll" or ".so", in any case.
bool NeedsCodeSignature(const std::wstring& fileName);

// Checks every file below folder whose name needs a signature, and every ELF
// file whatever its name (a library loaded through the search path may be
// called anything), against the signer of signerExecutable (normally the
// running updater). False when that executable carries no valid signature (an
// unsigned updater accepts nothing), when the folder cannot be walked
// completely, when any such file is not validly signed by that signer, or when
// anything below folder is neither a folder nor a regular file; rejected then
// lists them.
bool VerifyStagedTree(const std::wstring& folder, const std::wstring& signerExecutable,
                      std::vector<std::wstring>& rejected);
