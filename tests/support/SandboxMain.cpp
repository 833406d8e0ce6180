// Runs every test binary inside a private sandbox: HOME, the XDG folders,
// TMPDIR and the key-store root all point into one temporary folder that is
// removed afterwards, so no test reads or writes the real user's files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path MakeSandboxRoot()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/pictavo-test-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        perror("mkdtemp");
        std::exit(2);
    }
    return pattern;
}

void PointAt(const char* variable, const fs::path& folder, mode_t mode = 0755)
{
    fs::create_directories(folder);
    chmod(folder.c_str(), mode);
    setenv(variable, folder.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path root = MakeSandboxRoot();
    PointAt("HOME", root / "home");
    PointAt("XDG_DATA_HOME", root / "home/.local/share");
    PointAt("XDG_CONFIG_HOME", root / "home/.config");
    PointAt("XDG_STATE_HOME", root / "home/.local/state");
    PointAt("XDG_CACHE_HOME", root / "home/.cache");
    PointAt("XDG_RUNTIME_DIR", root / "runtime", 0700);
    PointAt("TMPDIR", root / "tmp");
    PointAt("PICTAVO_REGISTRY_DIR", root / "registry");
    PointAt("PICTAVO_SYSTEM_APPLICATIONS_DIR", root / "system-applications");
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();

    if (!std::getenv("PICTAVO_KEEP_SANDBOX")) {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    return result;
}
