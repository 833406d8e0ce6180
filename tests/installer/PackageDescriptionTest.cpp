/*
 * Checks where the installer's name, version, title and channel come from: install.ini in the
 * package folder first, then a default or, for the channel, the name of the parent program. The
 * getters take no arguments and rely on a package folder and a parent name set beforehand for the
 * whole process, so the fixture sets both before each test and resets them afterwards.
 */
#include "PackageDescription.h"
#include "ParentProcess.h"

#include "TempDir.h"
#include "TextEncoding.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using platform::Utf8ToWide;

class PackageDescriptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPackageFolder(Utf8ToWide(m_package.path().string()));
        // Clears the parent name so that no result depends on the program that started the tests.
        SetParentName(L"");
    }
    void TearDown() override
    {
        SetParentName(L"");
        // A folder that does not exist keeps later tests in this process from reading this test's
        // install.ini.
        SetPackageFolder(Utf8ToWide((m_package / "gone").string()));
    }

    void WriteInstallIni(const std::string& content) { WriteTextFile(m_package / "install.ini", content); }

    TempDir m_package;
};

TEST_F(PackageDescriptionTest, ValuesComeFromInstallIniOrTheirDefaults)
{
    const std::string longName(200, 'N');
    // The title is built from the name already cut: 127 characters plus the four of the suffix.
    const struct {
        const char* trap;
        std::optional<std::string> installIni;
        std::wstring appName;
        std::wstring version;
        std::wstring title;
    } cases[] = {
        {"no install.ini", std::nullopt, L"Pictavo", L"1.0.0.0", L"Pictavo安装程序"},
        {"section without the keys", "[CONFIG]\nother=1\n", L"Pictavo", L"1.0.0.0", L"Pictavo安装程序"},
        {"keys in another section", "[OTHER]\nappname=Else\n", L"Pictavo", L"1.0.0.0", L"Pictavo安装程序"},
        {"both keys, section and key case differ", "[config]\r\nAppName=图片转换\r\nVERSION_STR=2.3.4.5\r\n",
         L"图片转换", L"2.3.4.5", L"图片转换安装程序"},
        {"a name of 200 characters keeps 127", "[CONFIG]\nappname=" + longName + "\n", std::wstring(127, L'N'),
         L"1.0.0.0", std::wstring(127, L'N') + L"安装程序"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trap);
        // Removing an absent file is no error, so this also works in the first round; without it,
        // a case with no file would read that of the case before.
        std::filesystem::remove(m_package / "install.ini");
        if (c.installIni)
            WriteInstallIni(*c.installIni);
        EXPECT_EQ(GetInstallAppName(), c.appName);
        EXPECT_EQ(GetInstallVersionStr(), c.version);
        EXPECT_EQ(GetSetupTitle(), c.title);
    }
    EXPECT_EQ(GetPublisherName(), L"Quillbrook");
}

TEST_F(PackageDescriptionTest, ChannelFromInstallIniElseParentNameElseGuanwan)
{
    // The channel is what follows the first "_", so Pictavo_abc_1 gives abc_1. Nothing after it
    // counts as no channel, and an empty channel key falls through to the parent name.
    const struct {
        const char* installIni;  // nullptr = no file
        std::wstring parentName;
        std::wstring channel;
    } cases[] = {
        {nullptr, L"Pictavo_abc_1", L"abc_1"},        {nullptr, L"Pictavo_abc", L"abc"},
        {nullptr, L"explorer", L"guanwan"},           {nullptr, L"", L"guanwan"},
        {nullptr, L"Pictavo_", L"guanwan"},           {"[CONFIG]\nchannel=xyz\n", L"Pictavo_abc_1", L"xyz"},
        {"[CONFIG]\nchannel=xyz\n", L"bash", L"xyz"}, {"[CONFIG]\nchannel=\n", L"Pictavo_web", L"web"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::WideToUtf8(c.parentName) + (c.installIni ? " with install.ini" : ""));
        std::filesystem::remove(m_package / "install.ini");
        if (c.installIni)
            WriteInstallIni(c.installIni);
        SetParentName(c.parentName);
        EXPECT_EQ(GetInstallChannel(), c.channel);
    }
}

TEST_F(PackageDescriptionTest, InstallIniIsReadAnewForEveryValue)
{
    WriteInstallIni("[CONFIG]\nappname=First\n");
    EXPECT_EQ(GetInstallAppName(), L"First");
    // A value kept from the first read would still be First here.
    WriteInstallIni("[CONFIG]\nappname=Second\n");
    EXPECT_EQ(GetInstallAppName(), L"Second");
}

TEST(ParentNameTest, FolderAndExeExtensionAreCutOff)
{
    // Only the last path component counts, so the a.exe folder changes nothing. The extension is
    // matched in either case, and a file named just .exe keeps its name, as cutting would leave
    // nothing.
    const struct {
        std::wstring image;
        std::wstring name;
    } cases[] = {
        {L"/home/u/Downloads/Pictavo_web.exe", L"Pictavo_web"},
        {L"/home/u/Downloads/Pictavo_web.EXE", L"Pictavo_web"},
        {L"/usr/bin/bash", L"bash"},
        {L"/opt/a.exe/Pictavo_x", L"Pictavo_x"},
        {L"Pictavo_abc_1.exe", L"Pictavo_abc_1"},
        {L"/srv/.exe", L".exe"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::WideToUtf8(c.image));
        EXPECT_EQ(ParentNameFromImage(c.image), c.name);
    }
}

}  // namespace
