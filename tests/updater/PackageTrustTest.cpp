// Packages crafted against the updater's trust in what it installs: each is
// refused before anything of the installation changes, and the package goes.
#include "CUpdateMgr.h"
#include "UpdateContext.h"

#include "TestSigningKey.h"
#include "TreeSnapshot.h"
#include "UpdateFixtures.h"
#include "ZipArchiveBuilder.h"

#include "TempDir.h"

#include "CRegSettings.h"
#include "CodeSignature.h"
#include "FileDigest.h"
#include "PackageManifest.h"
#include "Registry.h"
#include "TextEncoding.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>

namespace fs = std::filesystem;

namespace {

constexpr char kInstalledVersion[] = "1.0.0.6";

// One file in either list of a plan. zipMode affects only the zip entry, so a test can make the
// archive claim other permissions than the manifest.
struct PackedFile {
    std::string path;
    std::string bytes;
    mode_t mode = kDataMode;    // what the manifest says
    std::uint32_t zipMode = 0;  // what the zip says; 0: the same
};

// What goes into a package: the zip's files and the manifest's list, which a
// hostile package may make differ.
struct PackagePlan {
    std::vector<PackedFile> zipped;
    std::vector<PackedFile> listed;
    std::string version = "1.0.0.7";
    // PEM text of the private key that signs the manifest.
    std::string manifestKey;
    // When false, the zip gets no manifest entry at all and listed goes unused.
    bool withManifest = true;
};

// Puts the four-byte ELF magic in front of the text, so the content looks like a program whatever
// the file is called. The literal is split because the E would otherwise be read as another hex
// digit of the escape.
std::string Elf(const std::string& text)
{
    return std::string("\x7f"
                       "ELF",
                       4) +
           text;
}

std::string SignedBytes(const std::string& bytes, const std::string& pem)
{
    std::string signedBytes;
    EXPECT_EQ(SignBytes(bytes, pem, signedBytes), SignStatus::Signed);
    return signedBytes;
}

// Builds the zip from the two lists separately. Sizes and digests come from the bytes in listed,
// not from those in zipped, so changing one list alone yields a correctly signed manifest that
// does not match the archive.
void WritePackage(const fs::path& zip, const PackagePlan& plan)
{
    std::vector<ZipEntrySpec> entries;
    if (plan.withManifest) {
        PackageManifest manifest;
        manifest.version = plan.version;
        for (const PackedFile& file : plan.listed)
            manifest.files.push_back({file.path, file.bytes.size(), Sha256Of(file.bytes), file.mode});
        entries.push_back(
            UnixEntry(kManifestEntryName, SignedBytes(ComposeManifest(manifest), plan.manifestKey), 0100644));
    }
    // 0100000 marks a regular file. With mode 0755 and zipMode 0644 the entry gets 0100644; with
    // zipMode 0 it gets 0100755.
    for (const PackedFile& file : plan.zipped)
        entries.push_back(UnixEntry(file.path, file.bytes, 0100000 | (file.zipMode ? file.zipMode : file.mode)));
    fs::create_directories(zip.parent_path());
    WriteZip(zip, entries);
}

// The mask drops the file type but keeps the set-id and sticky bits, so a stray one would show up
// in a comparison with 0755.
mode_t ModeOf(const fs::path& file)
{
    struct stat status {};
    EXPECT_EQ(stat(file.c_str(), &status), 0) << file;
    return status.st_mode & 07777;
}

class PackageTrustTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The updater's own signature decides which signer packages must have, so it is signed
        // with the key that GenuinePlan uses. It sits in a folder of its own, outside the
        // installation.
        WriteNestedFile(m_updaterFolder / "Update.exe", Elf("the running updater"));
        ASSERT_EQ(SignFile((m_updaterFolder / "Update.exe").wstring(), m_key), SignStatus::Signed);
        WriteInstallation(m_main.path());
        WriteNestedFile(m_main / "Pictavo.exe", "installed converter");
        CRegSettings reg;
        ASSERT_TRUE(reg.Open(platform::HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pictavo", false, true));
        ASSERT_TRUE(reg.WriteString(L"version_str", platform::Utf8ToWide(kInstalledVersion)));
        SetMainExeDir(m_main.path().wstring());
        // Collects the kind of every status in order; the tests judge an update by this list.
        SetUpdateStatusTarget([this](std::unique_ptr<UpdateStatus> status) { m_kinds.push_back(status->kind); });
    }
    // The target captures this fixture, so it is cleared before the fixture is destroyed.
    void TearDown() override { ClearUpdateStatusTarget(); }

    // A genuine release: programs signed by the release key, everything listed.
    PackagePlan GenuinePlan() const
    {
        PackagePlan plan;
        plan.manifestKey = m_key;
        plan.zipped = {
            {"Pictavo.exe", SignedBytes(Elf("new converter"), m_key), kProgramMode},
            {"Uninst.exe", SignedBytes(Elf("new uninstaller"), m_key), kProgramMode},
            {"lib/libduikit.so", SignedBytes(Elf("new kit"), m_key), kProgramMode},
            {"skin/Pictavo.zip", "PK skin bytes", kDataMode},
            {"data/old.txt", "new data", kDataMode},
        };
        // Copied after the programs are signed, so the manifest's digests cover the signed bytes.
        plan.listed = plan.zipped;
        return plan;
    }

    // Runs the update thread's body on the test thread, without waits.
    bool RunUpdate(const PackagePlan& plan)
    {
        // The description names the same version as the manifest, so a version row is not refused
        // merely because the two disagree.
        WritePackage(PackageFile(m_main.path()), plan);
        WriteDescription(m_main.path(), std::nullopt, plan.version);
        // A test may run several updates; without this, a success from an earlier run would count
        // for a later one.
        m_kinds.clear();
        UpdateMgrOptions options;
        options.initialWait = options.firstStatusDelay = options.stepDelay = options.settleDelay = {};
        // With no programs named, the update does not try to end processes on the machine running
        // the test.
        options.programsToEnd.clear();
        options.signerExecutable = (m_updaterFolder / "Update.exe").wstring();
        CUpdateMgr manager(options);
        // Called directly instead of through a thread, so the update is finished and m_kinds
        // complete when it returns.
        CUpdateMgr::DownFileThreadProc(&manager);
        return std::find(m_kinds.begin(), m_kinds.end(), kUpdateStatusSuccess) != m_kinds.end();
    }

    // Returns a pointer into the vector, valid only until entries are added or removed, or null
    // when the path is absent. Callers use it unchecked, so they must name a file that GenuinePlan
    // contains.
    static PackedFile* Named(std::vector<PackedFile>& files, const std::string& path)
    {
        const auto at = std::find_if(files.begin(), files.end(), [&](const PackedFile& f) { return f.path == path; });
        return at == files.end() ? nullptr : &*at;
    }

    TempDir m_main;
    TempDir m_updaterFolder;
    std::string m_key = MakeThrowawayKeyPem();
    std::vector<int> m_kinds;
};

TEST_F(PackageTrustTest, AGenuinePackageInstallsWithTheManifestsVersionAndModes)
{
    PackagePlan plan = GenuinePlan();
    // Modes the zip claims count for nothing: the manifest's are installed.
    Named(plan.zipped, "Pictavo.exe")->zipMode = 0644;
    // Too wide a mode in the zip, which must not reach the disk, just as the too narrow one above
    // must not cost the converter its execute bit.
    Named(plan.zipped, "Uninst.exe")->zipMode = 0777;
    Named(plan.zipped, "data/old.txt")->zipMode = 0666;

    ASSERT_TRUE(RunUpdate(plan));

    EXPECT_EQ(ModeOf(m_main / "Pictavo.exe"), 0755u) << "a program keeps its execute bit";
    EXPECT_EQ(ModeOf(m_main / "Uninst.exe"), 0755u) << "nobody else may write a program";
    EXPECT_EQ(ModeOf(m_main / "data/old.txt"), 0644u);
    EXPECT_EQ(ReadTextFile(m_main / "skin/Pictavo.zip"), "PK skin bytes");
    // The package has no config.ini, so this is the installation's own file, with version now
    // naming the new release.
    EXPECT_EQ(ReadTextFile(m_main / "config.ini"), "[CONFIG]\nLogLevel=2\nversion=1.0.0.7\n");
    EXPECT_EQ(ProductValue(L"version_str"), "1.0.0.7");
    EXPECT_EQ(ProductValue(L"version"), "1.0.0.7");
    // Neither the manifest nor the downloaded package stays behind after a successful update.
    EXPECT_FALSE(fs::exists(m_main / kManifestEntryName));
    EXPECT_FALSE(fs::exists(PackageFolder(m_main.path())));
}

TEST_F(PackageTrustTest, AHostilePackageIsRefusedAndTheInstallationStaysByteIdentical)
{
    const std::string otherKey = MakeThrowawayKeyPem();
    // Makes a change that adds an unsigned program to both lists. The manifest then vouches for
    // its size and digest, and the name has no program or library extension, so the refusal has to
    // come from looking at the content. The name is captured by value because the returned
    // function outlives the argument.
    const auto addUnsignedElf = [](const std::string& name) {
        return [name](PackagePlan& plan) {
            plan.zipped.push_back({name, Elf("unsigned " + name), kProgramMode});
            plan.listed.push_back(plan.zipped.back());
        };
    };
    // Each row spoils one thing in a genuine plan. A change to zipped alone leaves the signed
    // manifest describing the original, while the rows that change both lists test rules that hold
    // even for listed files. In the row that puts Uninst.exe's bytes under the name Pictavo.exe
    // the signature is still genuine, so only the digest listed for that path gives it away.
    const struct {
        const char* attack;
        std::function<void(PackagePlan&)> spoil;
    } cases[] = {
        {"unsigned ELF named libfoo.so.1, listed", addUnsignedElf("libfoo.so.1")},
        {"unsigned ELF named tool.bin, listed", addUnsignedElf("tool.bin")},
        {"unsigned ELF named helper, listed", addUnsignedElf("helper")},
        {"unsigned library beside the programs, not listed",
         [](PackagePlan& plan) {
             plan.zipped.push_back({"libminizip.so.1", Elf("loaded first"), kProgramMode});
         }},
        {"changed config.ini",
         [](PackagePlan& plan) {
             plan.zipped.push_back({"config.ini", "[Config]\nservice_host=elsewhere\n"});
         }},
        {"config.ini listed in the manifest",
         [](PackagePlan& plan) {
             plan.zipped.push_back({"config.ini", "[Config]\nservice_host=elsewhere\n"});
             // Being listed in a correctly signed manifest does not help: a manifest that names
             // config.ini is refused as a whole.
             plan.listed.push_back(plan.zipped.back());
         }},
        {"changed skin zip of the same size",
         [](PackagePlan& plan) { Named(plan.zipped, "skin/Pictavo.zip")->bytes = "PK skin BYTES"; }},
        {"changed skin zip of another size",
         [](PackagePlan& plan) { Named(plan.zipped, "skin/Pictavo.zip")->bytes = "PK other skin"; }},
        {"extra file",
         [](PackagePlan& plan) {
             plan.zipped.push_back({"extra.txt", "not listed"});
         }},
        {"missing file",
         [](PackagePlan& plan) {
             std::erase_if(plan.zipped, [](const PackedFile& f) { return f.path == "data/old.txt"; });
         }},
        {"older signed version", [](PackagePlan& plan) { plan.version = "1.0.0.5"; }},
        {"the installed version again", [](PackagePlan& plan) { plan.version = kInstalledVersion; }},
        {"manifest signed by another key", [&otherKey](PackagePlan& plan) { plan.manifestKey = otherKey; }},
        {"no manifest", [](PackagePlan& plan) { plan.withManifest = false; }},
        {"Uninst.exe bytes under the name Pictavo.exe",
         [](PackagePlan& plan) { Named(plan.zipped, "Pictavo.exe")->bytes = Named(plan.zipped, "Uninst.exe")->bytes; }},
        {"entry Update/update.ini",
         [](PackagePlan& plan) {
             plan.zipped.push_back({"Update/update.ini", "[CONFIG]\nversion_str=9.9.9.9\n"});
         }},
        {"entry VelaUpdate/Update.exe",
         [](PackagePlan& plan) {
             plan.zipped.push_back({"VelaUpdate/Update.exe", Elf("swapped"), kProgramMode});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attack);
        // Every row starts from a new genuine plan, so changes do not add up. The installation is
        // shared between rows, which works because each one must leave it unchanged.
        PackagePlan plan = GenuinePlan();
        c.spoil(plan);
        // Taken before RunUpdate writes the package, so the comparison also catches anything the
        // refused update leaves in the tree.
        const auto before = SnapshotTree(m_main.path());

        EXPECT_FALSE(RunUpdate(plan));

        // One step and then the failure: the refusal comes before any further step is reported.
        EXPECT_EQ(m_kinds, (std::vector<int>{kUpdateStatusStep, kUpdateStatusFailure}));
        EXPECT_EQ(SnapshotTree(m_main.path()), before);
        EXPECT_FALSE(fs::exists(PackageFolder(m_main.path()))) << "a refused package goes";
        // The recorded version must stay too, or the next genuine update would be compared with a
        // release that was never installed.
        EXPECT_EQ(ProductValue(L"version_str"), kInstalledVersion);
    }
}

}  // namespace
