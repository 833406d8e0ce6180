// Feeds arbitrary bytes to the manifest parser. Besides the sanitizers'
// checks it traps when an accepted manifest breaks the rules the updater
// relies on (safe, unreserved, sorted paths; 0755/0644 modes; a version of
// plain characters) or does not read back the same after composing it again.
#include "PackageManifest.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void TrapUnless(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckAccepted(const PackageManifest& manifest)
{
    TrapUnless(IsWellFormedVersion(manifest.version));
    TrapUnless(manifest.files.size() <= kMaxManifestFiles);
    for (std::size_t i = 0; i < manifest.files.size(); ++i) {
        const ManifestFile& file = manifest.files[i];
        TrapUnless(IsSafePackagePath(file.path) && !IsReservedPackagePath(file.path));
        TrapUnless(file.mode == kProgramMode || file.mode == kDataMode);
        TrapUnless(i == 0 || manifest.files[i - 1].path < file.path);
        TrapUnless(manifest.Find(file.path) == &file);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<PackageManifest> manifest = ParseManifest(text);
    if (!manifest)
        return 0;
    CheckAccepted(*manifest);
    const std::string composed = ComposeManifest(*manifest);
    TrapUnless(composed == text);
    return 0;
}
