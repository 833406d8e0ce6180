#pragma once

#include <string>

// Where an update lies below the main folder (the installation folder): the
// package folder "Update" with "Update.zip" and "update.ini", and inside it
// the updater's own working folders, so removing the package folder removes
// every trace of an update.
struct UpdatePaths {
    std::wstring mainFolder;
    std::wstring packageFolder;
    std::wstring package;
    std::wstring staging;  // the package unpacked, checked before anything is copied
    std::wstring backup;   // installed files moved aside while the copy runs
    std::wstring configFile;
};

UpdatePaths UpdatePathsFor(const std::wstring& mainFolder);
