#include "SetupPackageScript.h"

#include "ChildProcess.h"
#include "TempDir.h"
#include "TestSigningKey.h"

#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

std::vector<std::string> PayloadFiles()
{
    std::istringstream names(PICTAVO_PAYLOAD_FILES);
    std::vector<std::string> files;
    for (std::string name; names >> name;)
        files.push_back(name);
    return files;
}

SetupPackageRun MakeSetupPackage(const fs::path& keyFile, const std::string& version, const fs::path& output,
                                 const fs::path& log)
{
    SetupPackageRun run;
    run.folder = output / ("Pictavo-" + version + "-setup");
    run.archive = output / ("Pictavo-" + version + "-setup.tar.gz");
    std::vector<std::string> argv{
        "/bin/sh",       PICTAVO_SETUP_PACKAGE_SCRIPT, PICTAVO_BIN_DIR,     keyFile.string(), version,
        output.string(), run.archive.string(),         PICTAVO_PRODUCT_ICON};
    for (const std::string& file : PayloadFiles())
        argv.push_back(file);
    ChildProcess script(argv, {}, log);
    // The loader and dpkg look at every library of every program.
    run.exitCode = script.WaitForExit(std::chrono::seconds(90));
    return run;
}

std::string WriteThrowawayKey(const fs::path& keyFile)
{
    const std::string pem = MakeThrowawayKeyPem();
    WriteTextFile(keyFile, pem);
    chmod(keyFile.c_str(), 0600);
    return pem;
}
