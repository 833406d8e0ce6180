/*
 * Runs whole updates against a temporary installation, a real package and the product's registry
 * key. PackRelease builds and signs a package, WriteDescription puts update.ini beside it, and
 * RunUpdate calls the thread procedure directly. Status records reach a callback that appends them
 * to m_seen, which the tests compare along with the files and recorded versions. The main folder,
 * the status target and the product key are shared state outside the fixture, so SetUp sets them
 * afresh for each test.
 */
#include "CUpdateMgr.h"
#include "UpdateContext.h"
#include "UpdatePackageBuilder.h"

#include "TestSigningKey.h"
#include "UpdateFixtures.h"

#include "TempDir.h"
#include "TreeSnapshot.h"

#include "CRegSettings.h"
#include "CodeSignature.h"
#include "InstallManifest.h"
#include "ProductKey.h"
#include "Profile.h"
#include "TextEncoding.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A comparable copy of a status record, kept after the record itself has been released.
struct Seen {
    int kind;
    int percent;
    std::wstring text;
    bool operator==(const Seen&) const = default;
};

// Leaves the text out, so two records that differ only there look alike in a failure message,
// though operator== tells them apart.
void PrintTo(const Seen& seen, std::ostream* out)
{
    *out << "{" << seen.kind << ", " << seen.percent << "}";
}

// The update thread's body run synchronously on the test thread, with no
// waits, no programs ended and a signed stand-in for the running updater.
class UpdateEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each case starts without the product's records, as it does when it
        // runs in a process of its own.
        CRegSettings().DeleteTree(platform::HKEY_LOCAL_MACHINE, kProductKeyPath);
        WriteNestedFile(m_updaterFolder / "Update.exe", "the running updater");
        // QuickOptions names this file as the signer. Packages are made with the same m_key, so
        // their signatures match the key read from it.
        ASSERT_EQ(SignFile((m_updaterFolder / "Update.exe").wstring(), m_key), SignStatus::Signed);
        WriteInstallation(m_main.path());
        SetMainExeDir(m_main.path().wstring());
        // The callback owns the record it receives and copies three fields out of it. It captures
        // this, so the target has to be cleared before the fixture is destroyed; TearDown does
        // that.
        SetUpdateStatusTarget([this](std::unique_ptr<UpdateStatus> status) {
            m_seen.push_back({status->kind, status->percent, status->text});
        });
    }
    void TearDown() override { ClearUpdateStatusTarget(); }

    UpdateMgrOptions QuickOptions() const
    {
        UpdateMgrOptions options;
        // The chained assignment sets the four waits to zero, so a run takes no longer than its
        // work.
        options.initialWait = options.firstStatusDelay = options.stepDelay = options.settleDelay = {};
        options.programsToEnd.clear();
        options.signerExecutable = (m_updaterFolder / "Update.exe").wstring();
        return options;
    }

    void PackRelease()
    {
        WriteReleaseTree(m_release.path());
        // An update removes this folder whether it succeeds or fails, so tests that pack several
        // times need it made again.
        fs::create_directories(PackageFolder(m_main.path()));
        ASSERT_EQ(BuildUpdatePackage(m_release.path(), m_key, m_packVersion, PackageFile(m_main.path())).status,
                  PackStatus::Packed);
    }

    // The manager can live on the stack because the procedure runs to its end inside this call.
    // The result is 0 after a successful update.
    int RunUpdate()
    {
        CUpdateMgr manager(QuickOptions());
        return CUpdateMgr::DownFileThreadProc(&manager);
    }

    TempDir m_main;
    TempDir m_release;
    TempDir m_updaterFolder;
    // googletest builds a new fixture for each test, so each test signs with a key of its own.
    std::string m_key = MakeThrowawayKeyPem();
    std::string m_packVersion = "1.0.0.7";
    std::vector<Seen> m_seen;
};

TEST_F(UpdateEngineTest, InstallsASignedPackageRecordsTheVersionAndRemovesThePackage)
{
    PackRelease();
    WriteDescription(m_main.path(), "7", "1.0.0.7");
    // Left by an earlier attempt and validly signed, yet no part of this package.
    const fs::path leftover = PackageFolder(m_main.path()) / "staged/Leftover.exe";
    WriteNestedFile(leftover, "from an earlier attempt");
    ASSERT_EQ(SignFile(leftover.wstring(), m_key), SignStatus::Signed);

    EXPECT_EQ(RunUpdate(), 0);

    // The whole list is compared, so an additional record or a different order fails as well.
    const std::vector<Seen> expected{{2, 10, L"开始升级..."}, {2, 100, L"解压完成..."}, {4, 100, L"升级成功..."}};
    EXPECT_EQ(m_seen, expected);
    EXPECT_EQ(ReadTextFile(m_main / "data/old.txt"), "new data");
    EXPECT_EQ(ReadTextFile(m_main / "data/new.txt"), "added data");
    EXPECT_EQ(ReadTextFile(m_main / "keep.txt"), "not in the package");
    EXPECT_FALSE(fs::exists(m_main / "Leftover.exe"));
    // Files are checked against the key read from the updater's own signature, as the update
    // itself is told to do through signerExecutable.
    const std::optional<SignerKey> signer = ReadSigner((m_updaterFolder / "Update.exe").wstring());
    ASSERT_TRUE(signer);
    EXPECT_EQ(VerifyFile((m_main / "Pictavo.exe").wstring(), *signer), SignatureStatus::Valid);
    EXPECT_EQ(VerifyFile((m_main / "lib/libextra.so").wstring(), *signer), SignatureStatus::Valid);
    EXPECT_FALSE(fs::exists(PackageFolder(m_main.path())));
    EXPECT_EQ(ProductValue(L"version"), "1.0.0.7");
    EXPECT_EQ(ProductValue(L"version_str"), "1.0.0.7");
    // The package holds no config.ini: the version is written into the existing file, and LogLevel
    // must keep the 2 from WriteInstallation.
    const std::wstring config = (m_main / "config.ini").wstring();
    EXPECT_EQ(platform::ReadProfileString(L"CONFIG", L"version", L"?", 128, config), L"1.0.0.7");
    EXPECT_EQ(platform::ReadProfileInt(L"CONFIG", L"LogLevel", 0, config), 2);
}

TEST_F(UpdateEngineTest, TheInstallationsManifestGainsWhatThePackageAdds)
{
    // Both rounds use the same main folder, so the second one updates an installation that the
    // first has already brought to 1.0.0.7.
    for (const bool withManifest : {false, true}) {
        SCOPED_TRACE(withManifest ? "with a manifest" : "installed before manifests");
        fs::remove(m_main / kInstallManifestName);
        if (withManifest) {
            ASSERT_EQ(WriteInstallManifest(m_main.path().wstring(), {"Pictavo.exe", "data", "data/old.txt"}), 0);
        }
        PackRelease();
        WriteDescription(m_main.path(), "7", "1.0.0.7");
        ASSERT_EQ(RunUpdate(), 0);
        // The manifest starts with three names and gains five. keep.txt and config.ini lie in the
        // folder too, but neither the old manifest nor the package lists them, so they stay out.
        // Without a manifest beforehand, the update must not create one.
        if (withManifest)
            EXPECT_EQ(ReadInstallManifest(m_main.path().wstring()),
                      (std::vector<std::string>{"Pictavo.exe", "Uninst.exe", "data", "data/new.txt", "data/old.txt",
                                                "install.manifest", "lib", "lib/libextra.so"}));
        else
            for (const std::string& name : InstallManifestOwnNames())
                EXPECT_FALSE(fs::exists(m_main / name)) << name;
        // Makes the second round's package newer than the version the first round recorded.
        m_packVersion = "1.0.0.8";
    }
    // The later tests of this process start from no installed version.
    ASSERT_TRUE(DeleteProductKey());
}

// update.ini is no part of the signed package: whatever it says, the
// manifest's version is recorded, in both values.
TEST_F(UpdateEngineTest, TheManifestsVersionIsRecordedWhateverUpdateIniSays)
{
    const struct {
        std::optional<std::string> version;
        std::optional<std::string> versionStr;
        std::string packed;
    } cases[] = {{"7", std::nullopt, "1.0.0.7"}, {std::nullopt, "1.0.0.8", "1.0.0.8"}, {"99", "9.9.9.9", "1.0.0.9"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version.value_or("(no version)") + " / " + c.versionStr.value_or("(no version_str)"));
        m_packVersion = c.packed;
        PackRelease();
        WriteDescription(m_main.path(), c.version, c.versionStr);
        RunUpdate();
        EXPECT_EQ(ProductValue(L"version"), c.packed);
        EXPECT_EQ(ProductValue(L"version_str"), c.packed);
        EXPECT_EQ(platform::ReadProfileString(L"CONFIG", L"version", L"?", 128, (m_main / "config.ini").wstring()),
                  platform::Utf8ToWide(c.packed));
    }
}

TEST_F(UpdateEngineTest, AFailedUpdateLeavesTheInstallationAsItWasAndRemovesThePackage)
{
    const struct {
        const char* trap;
        std::function<void()> arrange;
    } cases[] = {
        {"no package", [this] { fs::create_directories(PackageFolder(m_main.path())); }},
        {"package that is no zip",
         [this] { WriteNestedFile(PackageFile(m_main.path()), "plain text, not an archive"); }},
        {"folder in the way of the last file copied",
         [this] {
             // zz.txt sorts after the other files of the release, so they are already copied when
             // the folder blocks it and have to be put back. It must be in the release tree before
             // PackRelease runs.
             WriteNestedFile(m_release / "zz.txt", "a file");
             WriteNestedFile(m_main / "zz.txt/inside.txt", "a folder's file");
             PackRelease();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trap);
        fs::remove_all(PackageFolder(m_main.path()));
        // The callback keeps appending to the same list, so the records of the previous row have
        // to go.
        m_seen.clear();
        c.arrange();
        WriteDescription(m_main.path(), "7", "1.0.0.7");
        // The package folder is left out here but not in the snapshot after the run, so the two
        // are equal only if the update has also removed that folder.
        const auto before = SnapshotTree(m_main.path(), PackageFolder(m_main.path()));

        RunUpdate();

        const std::vector<Seen> expected{{2, 10, L"开始升级..."}, {3, 100, L"解压失败..."}};
        EXPECT_EQ(m_seen, expected);
        EXPECT_EQ(SnapshotTree(m_main.path()), before);
        EXPECT_EQ(ProductValue(L"version_str"), std::nullopt);
    }
}

TEST_F(UpdateEngineTest, StoppingDuringTheFirstWaitTouchesNothing)
{
    PackRelease();
    WriteDescription(m_main.path(), "7", "1.0.0.7");
    const auto before = SnapshotTree(m_main.path());
    UpdateMgrOptions options = QuickOptions();
    // Far longer than a test should take, so the stop has to interrupt the wait.
    options.initialWait = std::chrono::minutes(5);
    CUpdateMgr manager(options);

    ASSERT_TRUE(manager.StartUpdateThread());
    // The thread must have ended when this returns: the next line expects that, and m_seen is then
    // read without a lock.
    manager.StopUpdateThread();

    EXPECT_FALSE(manager.IsUpdateThreadRunning());
    EXPECT_TRUE(m_seen.empty());
    EXPECT_EQ(SnapshotTree(m_main.path()), before) << "the package stays for the next start";
}

TEST_F(UpdateEngineTest, ARunWithoutItsManagerEndsAtOnce)
{
    // Without a manager the procedure returns -1 before it reports any status.
    EXPECT_EQ(CUpdateMgr::DownFileThreadProc(nullptr), -1);
    EXPECT_TRUE(m_seen.empty());
}

}  // namespace
