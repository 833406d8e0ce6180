#pragma once

#include "UpdatePaths.h"

#include <functional>
#include <string>

// The work of an update on the installation: unpack the package into the
// staging folder, check that every program and library in it is signed by the
// updater's own signer, copy it over the main folder (all or nothing), and
// record the new version. Failures are logged and returned as false.
class UpdateInstaller {
public:
    // signerExecutable: the program whose signer the package must carry
    // (the running updater).
    UpdateInstaller(UpdatePaths paths, std::wstring signerExecutable);

    // True only when unpacking, the check and the copy all succeeded. A stop
    // request (shouldStop) during the copy undoes it.
    bool Install(const std::function<bool()>& shouldStop = {});
    // Copies "version" and "version_str" of update.ini into the product key
    // and "version" into config.ini.
    void RecordNewVersion();

private:
    bool Unpack();
    bool CheckSignatures();
    bool CopyOverMainFolder(const std::function<bool()>& shouldStop);

    UpdatePaths m_paths;
    std::wstring m_signerExecutable;
};
