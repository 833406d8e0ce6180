/*
 * Checks which folder is chosen for private temporary files and when it is refused. Each row picks
 * the session folder or the per-user fallback, plants something in its place, and then compares
 * the error code, the returned path and the folder's mode. The rows share the same paths, so the
 * loop clears them and restores the environment after each one.
 */
#include "RuntimeFolder.h"

#include "EnvironmentScope.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Whoever creates the place first owns what runs from it, so a place another
// account made, opened up or linked elsewhere is refused, never used.
TEST(PrivateTempFolderTest, OnlyAFolderOfOursAloneIsUsed)
{
    TempDir temp;
    EnvironmentScope runtime("XDG_RUNTIME_DIR", (temp / "runtime").string());
    EnvironmentScope temporary("TMPDIR", (temp / "tmp").string());
    fs::create_directory(temp / "runtime");
    fs::create_directory(temp / "tmp");
    chmod((temp / "runtime").c_str(), 0700);
    const fs::path session = temp / "runtime/pictavo";
    // The effective user id in the name keeps the fallback folders of different accounts apart.
    const fs::path fallback = temp / ("tmp/pictavo-" + std::to_string(geteuid()));
    const struct {
        const char* row;
        bool sessionFolder;
        std::function<void(const fs::path& place)> plant;
        int error;
    } cases[] = {
        {"session folder, made for us", true, [](const fs::path&) {}, 0},
        {"temporary folder, made for us", false, [](const fs::path&) {}, 0},
        {"made first by another account", false,
         [](const fs::path& place) {
             // Mode 0700 is right here, so only the owner can cause the refusal. Giving a folder
             // to another account takes root rights on Linux.
             fs::create_directory(place);
             chmod(place.c_str(), 0700);
             ASSERT_EQ(chown(place.c_str(), 65534, 65534), 0);
         },
         EACCES},
        {"opened up to others", false,
         [](const fs::path& place) {
             fs::create_directory(place);
             chmod(place.c_str(), 0777);
         },
         EACCES},
        {"a link to a folder of ours", false,
         [&temp](const fs::path& place) {
             // The target would pass by itself, being ours with mode 0700; the link must be
             // noticed without following it, hence ENOTDIR.
             fs::create_directory(temp / "elsewhere");
             chmod((temp / "elsewhere").c_str(), 0700);
             fs::create_directory_symlink(temp / "elsewhere", place);
         },
         ENOTDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const fs::path place = c.sessionFolder ? session : fallback;
        // Without XDG_RUNTIME_DIR the choice falls to the folder under TMPDIR.
        if (!c.sessionFolder)
            runtime.Unset();
        c.plant(place);
        std::string folder;

        EXPECT_EQ(platform::PreparePrivateTempFolder(folder), c.error);

        if (c.error == 0) {
            EXPECT_EQ(folder, place.string() + "/");
            struct stat status {};
            // lstat does not follow links, so this looks at the place itself. The mask 07777 also
            // shows set-id and sticky bits, which must be clear.
            ASSERT_EQ(lstat(place.c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, 0700u);
        } else {
            // A refusal must not hand the caller a path it might go on to use.
            EXPECT_EQ(folder, "");
        }
        fs::remove_all(session);
        fs::remove_all(fallback);
        fs::remove_all(temp / "elsewhere");
        // Undoes the Unset above, so the next row starts with both variables in place.
        runtime.Set((temp / "runtime").string());
    }
}

}  // namespace
