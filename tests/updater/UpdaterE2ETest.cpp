// The updater as the converter starts it: a signed temporary copy with its
// library, the installation folder as its argument, real stand-in programs
// running from the installation, and the window under Qt's offscreen platform.
#include "ChildProcess.h"
#include "TempDir.h"
#include "TestSigningKey.h"
#include "TreeSnapshot.h"
#include "UpdateFixtures.h"
#include "ZipArchiveBuilder.h"

#include "CodeSignature.h"
#include "FileDigest.h"
#include "PackageManifest.h"
#include "PrivatePlaces.h"
#include "Process.h"
#include "Profile.h"
#include "TextEncoding.h"
#include "UpdateHandOff.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A child ended by a signal is reported as 128 plus the signal's number, so SIGKILL, number 9,
// gives 137.
constexpr int kKilled = 128 + SIGKILL;
constexpr int kWrongArguments = 255;  // exit code -1
constexpr char kPackedVersion[] = "1.0.0.7";

// Tests the condition before the clock, so a condition that already holds succeeds even when the
// deadline is zero, and one that comes true during the last sleep still counts. The wait may
// overrun the deadline by about one 50 ms step.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds deadline)
{
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// The record and the log do not exist until a process has written them; the empty string lets a
// polling search simply find nothing yet.
std::string ReadIfPresent(const fs::path& file)
{
    return fs::exists(file) ? ReadTextFile(file) : std::string();
}

// The search moves on by one character, so overlapping matches count: "aa" is found twice in
// "aaa".
size_t CountOf(const std::string& text, const std::string& piece)
{
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

// A failed ASSERT leaves only this helper; the calling test is marked as failed but goes on.
void Sign(const fs::path& file, const std::string& pem)
{
    ASSERT_EQ(SignFile(file.wstring(), pem), SignStatus::Signed) << file;
}

// Zips a tree exactly as it is, without the packer's signing, so a package
// can carry files whose signatures were spoiled on purpose. Its manifest,
// signed with the release key, lists the tree as it is: what is refused is
// refused by the code-signature check.
void ZipTreeAsIs(const fs::path& tree, const fs::path& zip, const std::string& pem)
{
    PackageManifest manifest;
    manifest.version = kPackedVersion;
    std::vector<ZipEntrySpec> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree)) {
        // Folders get no entry of their own and reach the package just as part of file names, so
        // an empty folder is lost.
        if (!entry.is_regular_file())
            continue;
        const auto mode = static_cast<std::uint32_t>(fs::status(entry.path()).permissions() & fs::perms::all);
        const std::string name = entry.path().lexically_relative(tree).generic_string();
        const std::string bytes = ReadTextFile(entry.path());
        // 0100000 marks a regular file in a Unix mode, so a file with mode 0755 is stored as
        // 0100755.
        entries.push_back(UnixEntry(name, bytes, 0100000 | mode));
        // Size and digest come from the same bytes that go into the zip, so the manifest matches
        // them even for a spoiled file. One execute bit is enough for kProgramMode: 0755 & 0111 is
        // not zero, 0644 & 0111 is.
        manifest.files.push_back({name, bytes.size(), Sha256Of(bytes), (mode & 0111) ? kProgramMode : kDataMode});
    }
    // A directory walk has no fixed order, so the list is sorted by path before it is composed and
    // signed.
    std::sort(manifest.files.begin(), manifest.files.end(),
              [](const ManifestFile& a, const ManifestFile& b) { return a.path < b.path; });
    std::string signedManifest;
    ASSERT_EQ(SignBytes(ComposeManifest(manifest), pem, signedManifest), SignStatus::Signed);
    // Added after the manifest has been signed, so the manifest does not list itself.
    entries.push_back(UnixEntry(kManifestEntryName, signedManifest, 0100644));
    WriteZip(zip, entries);
}

class UpdaterE2ETest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_main = m_root / "Pictavo Install";
        m_updater = m_copyFolder / "Update.exe";
        m_record = m_root / "started.txt";
        WriteInstallation(m_main);
        for (const char* program : {"Pictavo.exe", "Uninst.exe"})
            fs::copy_file(PICTAVO_STANDIN, m_main / program);
        // The pack tool takes its key from a file, while the helpers here use m_key directly.
        WriteNestedFile(m_keyFile, m_key);
    }

    void TearDown() override
    {
        // The restarted converter is no child of ours; it is ended by its pid.
        std::istringstream lines(ReadIfPresent(m_record));
        // A restarted converter's line looks like "4711 -run update"; stoi reads the leading
        // number and stops at the blank. The programs started by the test write a pid alone, so
        // they are skipped here.
        for (std::string line; std::getline(lines, line);) {
            if (line.find("-run update") != std::string::npos)
                kill(std::stoi(line), SIGKILL);
        }
    }

    // The toolkit library goes beside the updater under its own file name. Signing is done on the
    // copy, so the built program stays as it is. copy_file refuses an existing target, so the
    // private folder must not hold an updater yet.
    void CopyUpdater(bool sign)
    {
        fs::create_directories(m_copyFolder);
        fs::copy_file(PICTAVO_UPDATE_EXE, m_updater);
        fs::copy_file(PICTAVO_DUIKIT_LIBRARY, m_copyFolder / fs::path(PICTAVO_DUIKIT_LIBRARY).filename());
        if (sign)
            Sign(m_updater, m_key);
    }

    void WriteRelease(const fs::path& tree) { WriteReleaseTree(tree, PICTAVO_STANDIN); }

    void StartInstalledPrograms()
    {
        for (const char* program : {"Pictavo.exe", "Uninst.exe"})
            m_installed.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{(m_main / program).string()},
                                                                 Environment(), m_root / "installed.out"));
        ASSERT_TRUE(WaitFor([this] { return CountOf(ReadIfPresent(m_record), "\n") == 2; }, 10s));
    }

    std::unique_ptr<ChildProcess> StartUpdater(std::vector<std::string> arguments)
    {
        // ChildProcess takes the program as the first element, so callers pass just the updater's
        // own arguments.
        arguments.insert(arguments.begin(), m_updater.string());
        return std::make_unique<ChildProcess>(arguments, Environment(), m_root / "updater.out");
    }

    // The updater gets the record's path too, and the converter it starts inherits it; that is how
    // the restart becomes visible to the test. The offscreen platform lets the window open without
    // a display.
    std::map<std::string, std::string> Environment() const
    {
        return {{"PICTAVO_STANDIN_RECORD", m_record.string()},
                {"QT_QPA_PLATFORM", "offscreen"},
                {"LSAN_OPTIONS", "suppressions=" PICTAVO_UPDATER_LSAN_SUPPRESSIONS ":print_suppressions=0"}};
    }

    // Gives the first line with "-run", or an empty string as long as no converter has been
    // restarted. The programs started by the test have no arguments and do not match.
    std::string RestartLine() const
    {
        std::istringstream lines(ReadIfPresent(m_record));
        for (std::string line; std::getline(lines, line);)
            if (line.find("-run") != std::string::npos)
                return line;
        return {};
    }

    // Static, so that the waiting lambdas can call it without capturing the fixture.
    static fs::path LogFile() { return fs::path(platform::WideToUtf8(PrivateLogFolder())) / "update.log"; }

    // Declared first because the initialiser of m_keyFile uses it. Members are destroyed in
    // reverse order, so this folder also goes after the child processes that run from it.
    TempDir m_root;
    fs::path m_copyFolder = platform::WideToUtf8(PrivateUpdaterFolder());
    fs::path m_main;
    fs::path m_updater;
    fs::path m_record;
    fs::path m_keyFile = m_root / "release-key.pem";
    std::string m_key = MakeThrowawayKeyPem();
    std::vector<std::unique_ptr<ChildProcess>> m_installed;
};

TEST_F(UpdaterE2ETest, InstallsThePackageRestartsTheConverterAndRemovesItsCopy)
{
    CopyUpdater(true);
    const TempDir release;
    WriteRelease(release.path());
    fs::create_directories(PackageFolder(m_main));
    ChildProcess packer({PICTAVO_PACK_TOOL, "--key", m_keyFile.string(), "--version", kPackedVersion, "--output",
                         PackageFile(m_main).string(), release.path().string()},
                        {}, m_root / "pack.out");
    // The package has to be complete before the updater starts, so the pack tool is waited for.
    ASSERT_EQ(packer.WaitForExit(30s), 0);
    WriteDescription(m_main, "7", "1.0.0.7");
    // Read before the updater runs, because its private copy removes itself at the end and could
    // not be asked afterwards.
    const std::optional<SignerKey> signer = ReadSigner(m_updater.wstring());
    ASSERT_TRUE(signer);
    StartInstalledPrograms();

    std::unique_ptr<ChildProcess> updater = StartUpdater({m_main.string()});
    EXPECT_EQ(updater->WaitForExit(60s), 0);

    for (const auto& program : m_installed)
        EXPECT_EQ(program->WaitForExit(5s), kKilled);
    EXPECT_EQ(VerifyFile((m_main / "Pictavo.exe").wstring(), *signer), SignatureStatus::Valid);
    EXPECT_EQ(VerifyFile((m_main / "lib/libextra.so").wstring(), *signer), SignatureStatus::Valid);
    EXPECT_EQ(ReadTextFile(m_main / "data/old.txt"), "new data");
    EXPECT_EQ(ReadTextFile(m_main / "data/new.txt"), "added data");
    EXPECT_EQ(ReadTextFile(m_main / "keep.txt"), "not in the package");
    EXPECT_EQ(ProductValue(L"version"), kPackedVersion);
    EXPECT_EQ(ProductValue(L"version_str"), kPackedVersion);
    const std::wstring config = (m_main / "config.ini").wstring();
    EXPECT_EQ(platform::ReadProfileString(L"CONFIG", L"version", L"", 128, config), L"1.0.0.7");
    EXPECT_EQ(platform::ReadProfileInt(L"CONFIG", L"LogLevel", 0, config), 2);
    EXPECT_FALSE(fs::exists(PackageFolder(m_main)));

    // The updater has exited by now, but the converter it started writes its line in its own time,
    // hence the wait.
    ASSERT_TRUE(WaitFor([this] { return !RestartLine().empty(); }, 10s)) << "the converter was not restarted";
    EXPECT_TRUE(RestartLine().ends_with(" -run update")) << RestartLine();
    // The folder is removed after the updater's process has gone, so it can still be there for a
    // moment after the exit.
    EXPECT_TRUE(WaitFor([this] { return !fs::exists(m_copyFolder); }, 15s)) << "the temporary copy stayed";
    // The refused packages below log ret=[0] in the same place.
    EXPECT_NE(ReadIfPresent(LogFile()).find("ret=[1]"), std::string::npos);
}

// One way to make an update fail. The name becomes part of the test's name, so it must consist of
// letters, digits or underscores.
struct RefusalCase {
    const char* name;
    bool signUpdater;
    // Given the release tree (files signed with the release key) and the
    // installation, spoils one of them.
    std::function<void(const fs::path& tree, const fs::path& mainFolder)> spoil;
};

void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << c.name;
}

class UpdaterRefusalTest : public UpdaterE2ETest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(UpdaterRefusalTest, LeavesTheInstallationAsItWasRemovesThePackageAndRestartsTheConverter)
{
    const RefusalCase& c = GetParam();
    CopyUpdater(c.signUpdater);
    const TempDir release;
    WriteRelease(release.path());
    // Signed before spoil runs, so each case differs from an acceptable release by what it spoils.
    for (const auto& entry : fs::recursive_directory_iterator(release.path()))
        if (entry.path().extension() == ".exe" || entry.path().extension() == ".so")
            Sign(entry.path(), m_key);
    // Has to come before zipping: the manifest is then composed from the spoiled tree and agrees
    // with it.
    c.spoil(release.path(), m_main);
    fs::create_directories(PackageFolder(m_main));
    ZipTreeAsIs(release.path(), PackageFile(m_main), m_key);
    WriteDescription(m_main, "7", kPackedVersion);
    StartInstalledPrograms();
    const auto before = SnapshotTree(m_main, PackageFolder(m_main));

    std::unique_ptr<ChildProcess> updater = StartUpdater({m_main.string()});

    EXPECT_TRUE(WaitFor([this] { return !fs::exists(PackageFolder(m_main)); }, 30s)) << "the package stayed";
    // The updater exits with 0 after a refusal too, so the failure is read from the log and not
    // from the exit code.
    EXPECT_TRUE(WaitFor([] { return ReadIfPresent(LogFile()).find("ret=[0]") != std::string::npos; }, 10s));
    EXPECT_EQ(updater->WaitForExit(30s), 0) << "the window closes once the converter is started again";
    ASSERT_TRUE(WaitFor([this] { return !RestartLine().empty(); }, 10s)) << "the converter was not restarted";
    EXPECT_TRUE(RestartLine().ends_with(" -run update")) << RestartLine();
    const auto after = SnapshotTree(m_main);
    EXPECT_EQ(after, before);
    EXPECT_EQ(ProductValue(L"version_str"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Spoiled, UpdaterRefusalTest,
    ::testing::Values(RefusalCase{"FlippedByte", true,
                                  [](const fs::path& tree, const fs::path&) {
                                      // Opening for both reading and writing keeps the content;
                                      // opening for writing alone would empty the file.
                                      std::fstream file(tree / "Pictavo.exe",
                                                        std::ios::in | std::ios::out | std::ios::binary);
                                      file.seekg(100);
                                      // Flipping the lowest bit gives a different byte whatever
                                      // was there, for example 0x40 becomes 0x41.
                                      const char byte = static_cast<char>(file.get() ^ 0x01);
                                      // Reading has moved the position to 101, so it goes back to
                                      // 100 to overwrite the same byte.
                                      file.seekp(100);
                                      file.put(byte);
                                  }},
                      RefusalCase{"OtherKey", true,
                                  [](const fs::path& tree, const fs::path&) {
                                      // The signature itself is sound, but its key is not the one
                                      // that signed the updater.
                                      Sign(tree / "lib/libextra.so", MakeThrowawayKeyPem());
                                  }},
                      RefusalCase{"UnsignedFile", true,
                                  [](const fs::path& tree, const fs::path&) {
                                      // The file enters the tree before zipping, so the signed
                                      // manifest lists it and only its missing signature sets it
                                      // apart.
                                      WriteNestedFile(tree / "lib/libplain.so", "unsigned");
                                  }},
                      RefusalCase{"UnsignedUpdater", false, [](const fs::path&, const fs::path&) {}},
                      RefusalCase{"CopyFailsMidway", true,
                                  [](const fs::path& tree, const fs::path& mainFolder) {
                                      // Here the signatures are in order and the copy itself
                                      // fails. zz.txt sorts last, so the files copied before it
                                      // must be restored.
                                      WriteNestedFile(tree / "zz.txt", "the last file copied");
                                      WriteNestedFile(mainFolder / "zz.txt/inside.txt", "a folder in its way");
                                  }}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// The marker library writes a file when any program loads it. The control
// shows it would be loaded from a program's folder; after a refused package
// the installed updater starts without it.
TEST_F(UpdaterE2ETest, AnUnsignedLibraryInAPackageIsNeverLoaded)
{
    const fs::path marker = m_root / "marker-library-loaded";
    const std::map<std::string, std::string> environment{{"PICTAVO_MARKER_FILE", marker.string()}};
    const auto placeUpdater = [](const fs::path& folder) {
        fs::copy_file(PICTAVO_UPDATE_EXE, folder / "Update.exe", fs::copy_options::overwrite_existing);
        fs::copy_file(PICTAVO_DUIKIT_LIBRARY, folder / fs::path(PICTAVO_DUIKIT_LIBRARY).filename(),
                      fs::copy_options::overwrite_existing);
    };
    const TempDir control;
    placeUpdater(control.path());
    // The control puts the marker library under a name the updater loads at start. If that name
    // stopped being loaded, the check on marker below would fail instead of letting the test pass
    // for nothing.
    fs::copy_file(PICTAVO_MARKER_LIBRARY, control / "libminizip.so.1");
    ChildProcess loader({(control / "Update.exe").string()}, environment, m_root / "control.out");
    // The exit code does not matter here: libraries are loaded before the program looks at its
    // arguments.
    loader.WaitForExit(10s);
    ASSERT_TRUE(fs::exists(marker)) << "the fixture cannot show a load";
    // Removed so that a marker found at the end can come only from a later start.
    fs::remove(marker);

    CopyUpdater(true);
    // Puts an updater into the installation itself, where a library copied from the package would
    // lie right beside it.
    placeUpdater(m_main);
    const TempDir release;
    WriteRelease(release.path());
    for (const auto& entry : fs::recursive_directory_iterator(release.path()))
        if (entry.path().extension() == ".exe" || entry.path().extension() == ".so")
            Sign(entry.path(), m_key);
    // Listed in a manifest the release key signed, but carrying no code signature.
    fs::copy_file(PICTAVO_MARKER_LIBRARY, release / "libminizip.so.1");
    fs::create_directories(PackageFolder(m_main));
    ZipTreeAsIs(release.path(), PackageFile(m_main), m_key);
    std::unique_ptr<ChildProcess> updater = StartUpdater({m_main.string()});
    EXPECT_EQ(updater->WaitForExit(30s), 0);

    EXPECT_FALSE(fs::exists(m_main / "libminizip.so.1"));
    // Started in the same way as the control, so the folder it runs from is what differs.
    ChildProcess installed({(m_main / "Update.exe").string()}, environment, m_root / "installed-updater.out");
    installed.WaitForExit(10s);
    EXPECT_FALSE(fs::exists(marker)) << "the library was loaded";
}

// Processes running the program at path, found by their executable.
std::vector<pid_t> ProcessesOf(const fs::path& program)
{
    std::vector<pid_t> found;
    for (const platform::ProcessEntry& process : platform::SnapshotProcesses()) {
        std::error_code error;
        // The link gives the resolved path of the executable, so program must be absolute and free
        // of links. A process that has ended, or whose link may not be read, yields an empty path
        // and is passed over.
        if (fs::read_symlink("/proc/" + std::to_string(process.pid) + "/exe", error) == program)
            found.push_back(process.pid);
    }
    return found;
}

TEST_F(UpdaterE2ETest, ACrashWritesAReportBesideTheUpdaterAndStartsTheNotice)
{
    CopyUpdater(true);
    fs::create_directories(PackageFolder(m_main));
    StartInstalledPrograms();
    std::unique_ptr<ChildProcess> updater = StartUpdater({m_main.string()});
    // The log file is the sign that the updater is up; a signal sent earlier could hit it before
    // it has started.
    ASSERT_TRUE(WaitFor([this] { return fs::exists(LogFile()); }, 20s)) << "the updater did not start";

    kill(updater->Pid(), SIGSEGV);

    // SIGSEGV is number 11, so 139 is expected: the updater still dies of the signal after the
    // report has been written.
    EXPECT_EQ(updater->WaitForExit(10s), 128 + SIGSEGV);
    // The ending is added to the full name, which gives Update.exe.dmp.
    const fs::path report = m_updater.string() + ".dmp";
    EXPECT_NE(ReadIfPresent(report).find("signal: 11 SIGSEGV"), std::string::npos);
    // The notice is shown by a fresh updater, which stays until the user answers it.
    EXPECT_TRUE(WaitFor([this] { return !ProcessesOf(m_updater).empty(); }, 10s)) << "no notice was started";
    // The notice is not a child of the test, so it is found by its executable and ended by pid.
    for (const pid_t notice : ProcessesOf(m_updater))
        kill(notice, SIGKILL);
}

TEST_F(UpdaterE2ETest, AWrongNumberOfArgumentsEndsAtOnceWithoutALog)
{
    CopyUpdater(true);
    // None and two are the counts on either side of the single argument the updater takes.
    const std::vector<std::vector<std::string>> cases{{}, {m_main.string(), "extra"}};
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.size());
        std::unique_ptr<ChildProcess> updater = StartUpdater(arguments);
        EXPECT_EQ(updater->WaitForExit(10s), kWrongArguments);
        EXPECT_FALSE(fs::exists(LogFile()));
    }
}

TEST_F(UpdaterE2ETest, AMissingMainFolderIsLoggedAndEndsWithoutAWindow)
{
    CopyUpdater(true);
    const fs::path missing = m_root / "not installed";
    std::unique_ptr<ChildProcess> updater = StartUpdater({missing.string()});
    // Unlike a wrong argument count, which gives 255 and no log, this case ends with 1 after the
    // folder has been logged.
    EXPECT_EQ(updater->WaitForExit(10s), 1);
    EXPECT_NE(ReadIfPresent(LogFile()).find("strMainExeDir=" + missing.string()), std::string::npos);
}

TEST_F(UpdaterE2ETest, ASecondUpdaterHandsOverToTheFirstAndEnds)
{
    CopyUpdater(true);
    fs::create_directories(PackageFolder(m_main));
    StartInstalledPrograms();
    std::unique_ptr<ChildProcess> first = StartUpdater({m_main.string()});
    // The test needs XDG_RUNTIME_DIR to be set. A file starting with "wnd-" appears there once a
    // window exists, and the second updater needs that window to hand over to.
    const fs::path windows = fs::path(std::getenv("XDG_RUNTIME_DIR")) / "pictavo";
    ASSERT_TRUE(WaitFor(
        [&windows] {
            // The folder may not exist yet; with an error code the loop then has nothing to visit
            // and the next poll tries again.
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(windows, error))
                if (entry.path().filename().string().starts_with("wnd-"))
                    return true;
            return false;
        },
        20s))
        << "the first updater's window did not appear";

    std::unique_ptr<ChildProcess> second = StartUpdater({m_main.string()});
    EXPECT_EQ(second->WaitForExit(20s), 0);
    // A wait of zero merely asks: -1 means that the process is still running.
    EXPECT_EQ(first->WaitForExit(0ms), -1) << "the first updater ended";
    // The log is written by a thread of its own: give the first updater's line time to land.
    EXPECT_TRUE(WaitFor([] { return CountOf(ReadIfPresent(LogFile()), "启动线程下载升级包") >= 1; }, 10s));
    EXPECT_EQ(CountOf(ReadIfPresent(LogFile()), "启动线程下载升级包"), 1u)
        << "only the first updater starts its thread";
}

}  // namespace
