#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Whether the programs of a payload can start on this machine: every shared
// library they need resolves. The package lists which Debian package
// provides each library the programs need ("requires.txt" in the package
// folder, one "<library> <package>" per line), so a missing one can be named
// with its package.
struct MissingLibraries {
    std::vector<std::string> libraries;  // sonames, sorted, each once
    std::vector<std::string> packages;   // their packages where known, sorted, each once

    bool empty() const { return libraries.empty(); }
};

// Checks every program and library at the top level of payloadFolder.
MissingLibraries FindMissingLibraries(const std::filesystem::path& payloadFolder,
                                      const std::filesystem::path& requiresFile);

// One text for a message box: the libraries, then the packages to install.
std::wstring DescribeMissingLibraries(const MissingLibraries& missing);
