// The installer package as the build lays it out: what it holds, how its
// programs are signed, what it says about itself and the system libraries it
// needs, its archive, and install.sh, which starts the installer only on a
// system that has those libraries.
#include "ChildProcess.h"
#include "SetupPackageScript.h"
#include "TempDir.h"

#include "CodeSignature.h"
#include "FileDigest.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kVersion[] = "1.0.3";

std::set<std::string> NamesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

bool IsElf(const fs::path& file)
{
    return ReadTextFile(file).substr(0, 4) == "\x7f"
                                              "ELF";
}

std::string RunTool(const std::vector<std::string>& argv, const fs::path& log)
{
    ChildProcess tool(argv, {}, log);
    tool.WaitForExit(30s);
    return tool.Output();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class SetupPackageTest : public ::testing::Test {
protected:
    void SetUp() override { m_key = WriteThrowawayKey(m_keyFile); }

    // The signer of this test's key, read back from something it signed.
    SignerKey Signer() const
    {
        std::string signedBytes;
        EXPECT_EQ(SignBytes("probe", m_key, signedBytes), SignStatus::Signed);
        const fs::path probe = m_root / "probe";
        WriteTextFile(probe, signedBytes);
        return ReadSigner(probe.wstring()).value_or(SignerKey{});
    }

    TempDir m_root;
    fs::path m_keyFile = m_root / "release key.pem";
    std::string m_key;
    // Folder names are data: blanks and brackets are ordinary characters.
    fs::path m_output = m_root / "Release [1.0] (local)";
};

TEST_F(SetupPackageTest, LaysOutTheInstallerAndItsProgramFolderSignedWithTheGivenKey)
{
    std::map<std::string, Sha256Digest> buildDigests;
    for (const auto& entry : fs::directory_iterator(PICTAVO_BIN_DIR))
        if (entry.is_regular_file())
            buildDigests[entry.path().filename().string()] = Sha256Of(ReadTextFile(entry.path()));

    const SetupPackageRun run = MakeSetupPackage(m_keyFile, kVersion, m_output, m_root / "script.out");
    ASSERT_EQ(run.exitCode, 0);

    EXPECT_EQ(NamesIn(run.folder), (std::set<std::string>{"Setup.exe", "install.ini", "install.sh", "libduikit.so",
                                                          "requires.txt", "VelaInstaller"}));
    const std::vector<std::string> files = PayloadFiles();
    std::set<std::string> payload(files.begin(), files.end());
    payload.insert("icon.ico");
    EXPECT_EQ(NamesIn(run.folder / "VelaInstaller"), payload);
    for (const char* program : {"Pictavo.exe", "Update.exe", "libduikit.so", "libwebview.so", "pictavo-engine"})
        EXPECT_TRUE(payload.count(program)) << program;
    EXPECT_EQ(ReadTextFile(run.folder / "install.ini"),
              "[CONFIG]\nappname=Pictavo\nversion_str=1.0.3\nchannel=\nReportUrlBase=\n");

    const SignerKey signer = Signer();
    size_t programs = 0;
    for (const auto& entry : fs::recursive_directory_iterator(run.folder)) {
        if (!entry.is_regular_file())
            continue;
        SCOPED_TRACE(entry.path());
        const auto mode = fs::status(entry.path()).permissions() & fs::perms::all;
        if (IsElf(entry.path())) {
            ++programs;
            EXPECT_EQ(VerifyFile(entry.path().wstring(), signer), SignatureStatus::Valid);
            EXPECT_EQ(mode, fs::perms(0755));
        } else {
            EXPECT_FALSE(ReadSigner(entry.path().wstring()));
            EXPECT_EQ(mode, entry.path().filename() == "install.sh" ? fs::perms(0755) : fs::perms(0644));
        }
    }
    EXPECT_EQ(programs, PayloadFiles().size() + 2) << "every program and library, Setup.exe and its kit";

    for (const auto& [name, digest] : buildDigests)
        EXPECT_EQ(Sha256Of(ReadTextFile(fs::path(PICTAVO_BIN_DIR) / name)), digest) << name << " changed in the build";

    // One top folder, holding exactly what the folder holds.
    std::set<std::string> archived;
    for (const std::string& line : Lines(RunTool({"/usr/bin/tar", "-tzf", run.archive.string()}, m_root / "tar.out"))) {
        EXPECT_EQ(line.rfind("Pictavo-1.0.3-setup/", 0), 0u) << line;
        archived.insert(line);
    }
    std::set<std::string> laidOut{"Pictavo-1.0.3-setup/"};
    for (const auto& entry : fs::recursive_directory_iterator(run.folder))
        laidOut.insert("Pictavo-1.0.3-setup/" + entry.path().lexically_relative(run.folder).generic_string() +
                       (entry.is_directory() ? "/" : ""));
    EXPECT_EQ(archived, laidOut);
}

TEST_F(SetupPackageTest, NamesThePackagesOfEveryLibraryItNeedsAndCarriesTheProductIcon)
{
    const SetupPackageRun run = MakeSetupPackage(m_keyFile, kVersion, m_output, m_root / "script.out");
    ASSERT_EQ(run.exitCode, 0);

    std::map<std::string, std::string> packages;
    std::string previous;
    for (const std::string& line : Lines(ReadTextFile(run.folder / "requires.txt"))) {
        std::istringstream fields(line);
        std::string soname, package, extra;
        ASSERT_TRUE(fields >> soname >> package) << line;
        EXPECT_FALSE(fields >> extra) << line;
        EXPECT_LT(previous, line) << "sorted, each once";
        previous = line;
        packages[soname] = package;
    }
    const std::map<std::string, std::string> expected{
        {"libc.so.6", "libc6"},
        {"libMagickWand-6.Q16.so.6", "libmagickwand-6.q16-6"},
        {"libcurl.so.4", "libcurl4"},
        {"libQt6Widgets.so.6", "libqt6widgets6"},
        {"libminizip.so.1", "libminizip1"},
    };
    for (const auto& [soname, package] : expected)
        EXPECT_EQ(packages[soname], package) << soname;
    for (const char* shipped : {"libduikit.so", "libwebview.so"})
        EXPECT_FALSE(packages.count(shipped)) << shipped << " comes with the package";

    // An icon directory of one image whose data is the product's PNG itself.
    const std::string icon = ReadTextFile(run.folder / "VelaInstaller/icon.ico");
    const std::string png = ReadTextFile(PICTAVO_PRODUCT_ICON);
    ASSERT_EQ(icon.size(), 22 + png.size());
    const std::string header("\0\0\1\0\1\0\x40\x40\0\0\1\0\x20\0", 14);
    EXPECT_EQ(icon.substr(0, 14), header);
    const auto le32 = [&icon](size_t at) {
        return static_cast<unsigned char>(icon[at]) | static_cast<unsigned char>(icon[at + 1]) << 8 |
               static_cast<unsigned char>(icon[at + 2]) << 16 | static_cast<unsigned>(icon[at + 3]) << 24;
    };
    EXPECT_EQ(le32(14), png.size());
    EXPECT_EQ(le32(18), 22u);
    EXPECT_EQ(icon.substr(22), png);
    EXPECT_EQ(
        RunTool({"/usr/bin/identify", "-format", "%wx%h", "ico:" + (run.folder / "VelaInstaller/icon.ico").string()},
                m_root / "identify.out"),
        "64x64");
}

TEST_F(SetupPackageTest, RefusesAVersionThatIsNoVersionAndAMissingProgram)
{
    struct Case {
        const char* trap;
        std::string version;
        std::string payload;
    };
    const Case cases[] = {
        {"a command in the version", "1.0;true", ""},
        {"a folder in the version", "../1.0", ""},
        {"no version", "", ""},
        {"a program the build lacks", kVersion, "Unbuilt.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trap);
        const fs::path output = m_root / "out";
        std::vector<std::string> argv{
            "/bin/sh",       PICTAVO_SETUP_PACKAGE_SCRIPT,   PICTAVO_BIN_DIR,     m_keyFile.string(), c.version,
            output.string(), (output / "p.tar.gz").string(), PICTAVO_PRODUCT_ICON};
        for (const std::string& file : PayloadFiles())
            argv.push_back(file);
        if (!c.payload.empty())
            argv.push_back(c.payload);
        ChildProcess script(argv, {}, m_root / "script.out");
        EXPECT_NE(script.WaitForExit(60s), 0);
        EXPECT_FALSE(fs::exists(output / "p.tar.gz"));
        EXPECT_FALSE(fs::exists(output / ("Pictavo-" + c.version + "-setup"))) << "a package half made";
        fs::remove_all(output);
    }
}

// The build's own key when no release key is named: made once, private, and
// then kept, since later packages must be signed by the key of the first.
TEST(OwnReleaseKeyTest, IsMadeOnceForTheOwnerOnlyAndThenKept)
{
    const TempDir root;
    const fs::path key = root / "build folder" / "release-key.pem";
    fs::create_directories(key.parent_path());
    ChildProcess first({"/bin/sh", PICTAVO_OWN_KEY_SCRIPT, key.string()}, {}, root / "first.out");
    ASSERT_EQ(first.WaitForExit(30s), 0);
    EXPECT_NE(first.Output().find("this build's own key"), std::string::npos) << first.Output();
    const std::string pem = ReadTextFile(key);
    EXPECT_EQ(pem.rfind("-----BEGIN PRIVATE KEY-----", 0), 0u);
    EXPECT_EQ(fs::status(key).permissions() & fs::perms::all, fs::perms(0600));
    std::string signedBytes;
    EXPECT_EQ(SignBytes("probe", pem, signedBytes), SignStatus::Signed) << "not an Ed25519 key";

    ChildProcess second({"/bin/sh", PICTAVO_OWN_KEY_SCRIPT, key.string()}, {}, root / "second.out");
    ASSERT_EQ(second.WaitForExit(30s), 0);
    EXPECT_EQ(ReadTextFile(key), pem);
    EXPECT_EQ(std::distance(fs::directory_iterator(key.parent_path()), fs::directory_iterator()), 1);

    const fs::path elsewhere = root / "elsewhere.pem";
    const fs::path planted = root / "build folder" / "planted.pem";
    fs::create_symlink(elsewhere, planted);
    ChildProcess refused({"/bin/sh", PICTAVO_OWN_KEY_SCRIPT, planted.string()}, {}, root / "refused.out");
    EXPECT_NE(refused.WaitForExit(30s), 0);
    EXPECT_FALSE(fs::exists(elsewhere));
}

// install.sh beside a program standing in for the installer.
class InstallScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_package);
        fs::copy_file(PICTAVO_INSTALL_SCRIPT, m_package / "install.sh");
    }

    TempDir m_root;
    fs::path m_package = m_root / "Pictavo [1.0] setup (copy)";
};

TEST_F(InstallScriptTest, StartsTheInstallerFromItsOwnFolderWhateverTheFolderIsCalled)
{
    fs::copy_file(PICTAVO_STANDIN, m_package / "Setup.exe");
    const fs::path record = m_root / "started.txt";
    ChildProcess script({"/bin/sh", (m_package / "install.sh").string()}, {{"PICTAVO_STANDIN_RECORD", record.string()}},
                        m_root / "script.out");
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!fs::exists(record) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(fs::exists(record)) << "the installer was not started";

    // The script replaced itself with the installer, started without arguments.
    EXPECT_EQ(ReadTextFile(record), std::to_string(script.Pid()) + "\n");
    const fs::path proc = "/proc/" + std::to_string(script.Pid());
    EXPECT_EQ(fs::read_symlink(proc / "exe"), m_package / "Setup.exe");
    EXPECT_EQ(fs::read_symlink(proc / "cwd"), m_package);
}

TEST_F(InstallScriptTest, NamesMissingLibrariesAndTheOneCommandThatInstallsThemInsteadOfStarting)
{
    // A program whose library no system has, without it.
    fs::copy_file(PICTAVO_PROBE_PROGRAM, m_package / "Setup.exe");
    struct Case {
        const char* trap;
        std::string requiresTxt;
        std::string expected;
    };
    const Case cases[] = {
        {"its package is known", "libc.so.6 libc6\nlibinstaller_probe_library.so pictavo-probe\nlibz.so.1 zlib1g\n",
         "Setup.exe 缺少运行所需的系统库：\n  libinstaller_probe_library.so\n请先安装：\napt-get install "
         "pictavo-probe\n"},
        {"no package is known", "libc.so.6 libc6\n",
         "Setup.exe 缺少运行所需的系统库：\n  libinstaller_probe_library.so\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trap);
        WriteTextFile(m_package / "requires.txt", c.requiresTxt);
        ChildProcess script({"/bin/sh", "-c", "exec /bin/sh \"$0\" 2>&1", (m_package / "install.sh").string()}, {},
                            m_root / "script.out");
        EXPECT_EQ(script.WaitForExit(20s), 1);
        EXPECT_EQ(script.Output(), c.expected);
    }

    // With its library beside it, the same program starts (and ends at once).
    fs::copy_file(PICTAVO_PROBE_LIBRARY, m_package / fs::path(PICTAVO_PROBE_LIBRARY).filename());
    ChildProcess script({"/bin/sh", (m_package / "install.sh").string()}, {}, m_root / "script.out");
    EXPECT_EQ(script.WaitForExit(20s), 0);
    EXPECT_EQ(script.Output(), "");
}

}  // namespace
