/*
 * Points the library check at a payload whose program lacks one library, and compares both the
 * names it finds and the message built from them. The fixture makes the payload and the package
 * list anew for each test; the tests then vary one thing, the list or a copy of the library in the
 * payload.
 */
#include "LibraryCheck.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Just the file name, since the list and the report use it; the macro itself is the path to copy
// from.
const std::string kProbeLibrary = fs::path(PICTAVO_PROBE_LIBRARY).filename().string();

// A payload holding the probe program, a text file and a file whose name
// looks like an option of the loader.
class LibraryCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_payload);
        fs::copy_file(PICTAVO_PROBE_PROGRAM, m_payload / "Pictavo.exe");
        WriteTextFile(m_payload / "readme.txt", "not a program");
        WriteTextFile(m_payload / "--help", "not an option");
        // Besides the probe library the list holds a comment, a blank line and libc, which
        // resolves; the tests expect none of these in the result.
        WriteTextFile(m_requires, "# soname package\nlibc.so.6 libc6\n" + kProbeLibrary + " libprobe1\n\n");
    }

    TempDir m_dir;
    fs::path m_payload = m_dir / "VelaInstaller";
    fs::path m_requires = m_dir / "requires.txt";
};

TEST_F(LibraryCheckTest, LibraryMissingFromThePayloadIsNamedWithItsPackage)
{
    const MissingLibraries missing = FindMissingLibraries(m_payload, m_requires);
    EXPECT_EQ(missing.libraries, std::vector<std::string>{kProbeLibrary});
    EXPECT_EQ(missing.packages, std::vector<std::string>{"libprobe1"});
    EXPECT_EQ(DescribeMissingLibraries(missing), L"缺少运行所需的系统库：\n" +
                                                     std::wstring(kProbeLibrary.begin(), kProbeLibrary.end()) +
                                                     L"\n请先安装：apt-get install libprobe1");
}

TEST_F(LibraryCheckTest, LibraryNoListNamesIsReportedWithoutAPackage)
{
    const MissingLibraries missing = FindMissingLibraries(m_payload, m_dir / "no-requires.txt");
    EXPECT_EQ(missing.libraries, std::vector<std::string>{kProbeLibrary});
    EXPECT_TRUE(missing.packages.empty());
    EXPECT_EQ(DescribeMissingLibraries(missing),
              L"缺少运行所需的系统库：\n" + std::wstring(kProbeLibrary.begin(), kProbeLibrary.end()));
}

TEST_F(LibraryCheckTest, LibraryBesideTheProgramResolves)
{
    fs::copy_file(PICTAVO_PROBE_LIBRARY, m_payload / kProbeLibrary);
    const MissingLibraries missing = FindMissingLibraries(m_payload, m_requires);
    // The message is evaluated only when the check fails, so a passing run never calls front() on
    // the empty vector.
    EXPECT_TRUE(missing.empty()) << missing.libraries.front();
    EXPECT_EQ(DescribeMissingLibraries(missing), L"");
}

}  // namespace
