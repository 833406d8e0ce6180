#pragma once

#include "PackageManifest.h"
#include "UpdatePaths.h"
#include "ZipLimits.h"

#include <functional>
#include <string>

class CZipManager;

// The work of an update on the installation. The package is trusted only
// through its manifest, signed by the updater's own signer: its version must
// be newer than the installed one, the zip's records must list exactly the
// manifest's files with their sizes (checked, with the zip limits, before
// anything is written), and the unpacked files must match it in size and
// SHA-256. Modes come from the manifest, and every program or library (by
// name or by content) must carry a valid code signature of that signer too.
// Only then is the staged tree copied over the main folder (all or nothing).
// Failures are logged and returned as false.
class UpdateInstaller {
public:
    // signerExecutable: the program whose signer the package must carry
    // (the running updater).
    UpdateInstaller(UpdatePaths paths, std::wstring signerExecutable, ZipLimits limits = {});

    // True only when every check and the copy succeeded. A stop request
    // (shouldStop) ends unpacking and checking at the next block and undoes a
    // copy in progress.
    bool Install(const std::function<bool()>& shouldStop = {});
    // Records the installed manifest's version as "version" and "version_str"
    // in the product key and as "version" in config.ini.
    void RecordNewVersion();

private:
    bool ReadManifest(CZipManager& zip);
    bool IsNewerThanInstalled() const;
    bool EntriesMatchManifest(CZipManager& zip) const;
    bool Unpack(CZipManager& zip);
    bool StagedFilesMatchManifest(const std::function<bool()>& shouldStop) const;
    bool CheckSignatures();
    bool CopyOverMainFolder(const std::function<bool()>& shouldStop);
    void RecordInstalledFiles();

    UpdatePaths m_paths;
    std::wstring m_signerExecutable;
    ZipLimits m_limits;
    PackageManifest m_manifest;
};
