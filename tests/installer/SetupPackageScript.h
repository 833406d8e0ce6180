#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The installer package as the build makes it, made by the same script from
// the build's own programs, but with a key and into a folder of the test's.
struct SetupPackageRun {
    int exitCode = -1;
    std::filesystem::path folder;   // <output>/Pictavo-<version>-setup
    std::filesystem::path archive;  // <output>/Pictavo-<version>-setup.tar.gz
};

// The names, in the bin folder, of the files the package installs.
std::vector<std::string> PayloadFiles();

// Runs the package script; it prints into log.
SetupPackageRun MakeSetupPackage(const std::filesystem::path& keyFile, const std::string& version,
                                 const std::filesystem::path& output, const std::filesystem::path& log);

// Writes a fresh throwaway release key as a PEM file (mode 0600) and returns it.
std::string WriteThrowawayKey(const std::filesystem::path& keyFile);
