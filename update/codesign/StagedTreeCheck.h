#pragma once

#include <string>
#include <vector>

// The updater installs only programs and libraries signed by its own signer.

// True for names ending in ".exe", ".dll" or ".so", in any case.
bool NeedsCodeSignature(const std::wstring& fileName);

// Checks every file below folder whose name needs a signature against the
// signer of signerExecutable (normally the running updater). False when that
// executable carries no valid signature (an unsigned updater accepts nothing),
// when the folder cannot be walked completely, or when any such file is not a
// regular file validly signed by that signer; rejected then lists those files.
bool VerifyStagedTree(const std::wstring& folder, const std::wstring& signerExecutable,
                      std::vector<std::wstring>& rejected);
