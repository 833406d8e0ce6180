/*
 * Exercises sealing and unsealing of byte strings with a secret that is kept in the user's data
 * folder and combined with the id of the machine. The fixture points two environment variables
 * into a fresh temporary folder, so the first Protect of a test creates the secret there and later
 * calls find it. The tests then change one ingredient, such as the blob, the data folder, the id
 * or the file modes, and expect an empty result. Where the stored secret is tampered with, Protect
 * has to run first, because that call makes it.
 */
#include "DataProtection.h"

#include "EnvironmentScope.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::HasProtectionHeader;
using platform::Protect;
using platform::Unprotect;

mode_t PermissionsOf(const fs::path& path)
{
    // lstat looks at the entry itself, so a symbolic link would show its own mode and not that of
    // its target.
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

// Each test gets a user whose data folder does not exist yet and a machine id
// of its own, so nothing depends on the machine the tests run on.
class DataProtectionTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so m_temp already exists when the file is
    // written into it.
    DataProtectionTest() { WriteTextFile(m_temp / "machine-id", "0123456789abcdef0123456789abcdef\n"); }

    // Bound to the folder "data" that the fixture starts with; BecomeUser does not move this path.
    fs::path SecretFolder() const { return m_temp / "data/pictavo-protect"; }
    fs::path SecretFile() const { return SecretFolder() / "secret"; }

    // Switches to another account's data folder.
    void BecomeUser(const std::string& name) { m_dataHome.Set((m_temp / name).string()); }

    // Declared first because the two scopes below build their values from it.
    TempDir m_temp;
    EnvironmentScope m_dataHome{"XDG_DATA_HOME", (m_temp / "data").string()};
    EnvironmentScope m_machineId{"PICTAVO_MACHINE_ID_FILE", (m_temp / "machine-id").string()};
};

TEST_F(DataProtectionTest, RoundTripsAnyBytes)
{
    // The explicit length 15, four escaped bytes plus the 11 of "zero inside", keeps the leading
    // zero byte, which would otherwise end the string at once.
    const std::string plains[] = {
        "", "k", "sign-in key 7f3a", std::string("\0\x01\xFF\x80zero inside", 15), "签名密钥", std::string(10000, 'x'),
    };
    for (const std::string& plain : plains) {
        SCOPED_TRACE(plain.size());
        const std::optional<std::string> blob = Protect(plain);
        ASSERT_TRUE(blob);
        EXPECT_TRUE(HasProtectionHeader(*blob));
        // Short texts are left out: the empty string is found in any blob, and a single "k" may
        // turn up among sealed bytes by chance.
        if (plain.size() >= 8) {
            EXPECT_EQ(blob->find(plain), std::string::npos) << "the plain bytes show through";
        }
        // An empty optional never equals a string, so this also fails when Unprotect gives
        // nothing.
        EXPECT_EQ(Unprotect(*blob), plain);
    }
}

TEST_F(DataProtectionTest, SealsTheSameBytesDifferentlyEachTime)
{
    // Two empty optionals would compare equal, so this also fails when neither call seals
    // anything.
    EXPECT_NE(Protect("same key"), Protect("same key"));
}

TEST_F(DataProtectionTest, RefusesABlobWithAnyByteChanged)
{
    const std::optional<std::string> blob = Protect("sign-in key");
    ASSERT_TRUE(blob);
    for (size_t i = 0; i < blob->size(); ++i) {
        // Flips the lowest and then the highest bit, so each variant differs from the blob in
        // exactly one bit.
        for (unsigned char mask : {0x01, 0x80}) {
            std::string changed = *blob;
            changed[i] = static_cast<char>(changed[i] ^ mask);
            SCOPED_TRACE(testing::Message() << "byte " << i << " mask " << int(mask));
            EXPECT_FALSE(Unprotect(changed));
        }
    }
}

TEST_F(DataProtectionTest, RefusesACutOrLengthenedBlob)
{
    const std::optional<std::string> blob = Protect("sign-in key");
    ASSERT_TRUE(blob);
    // Stops one byte short of the full length, because the whole blob would unseal.
    for (size_t length = 0; length < blob->size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(Unprotect(blob->substr(0, length)));
    }
    EXPECT_FALSE(Unprotect(*blob + "x"));
}

TEST_F(DataProtectionTest, RefusesABlobOfAnotherUser)
{
    const std::optional<std::string> mine = Protect("mine");
    ASSERT_TRUE(mine);

    // Once this user has a secret too, the refusal below comes from a wrong secret and not from a
    // missing one.
    BecomeUser("other");
    ASSERT_TRUE(Protect("theirs"));  // the other user has a secret of their own
    EXPECT_FALSE(Unprotect(*mine));

    // Returns to the folder the fixture began with, to show that the first user's secret is still
    // in place.
    BecomeUser("data");
    EXPECT_EQ(Unprotect(*mine), "mine");
}

TEST_F(DataProtectionTest, RefusesABlobOfAnotherMachine)
{
    const std::optional<std::string> blob = Protect("key");
    ASSERT_TRUE(blob);
    // The secret file stays as it is, so the refusal shows that the id takes part in the sealing
    // and is read again by Unprotect.
    WriteTextFile(m_temp / "machine-id", "fedcba9876543210fedcba9876543210\n");
    EXPECT_FALSE(Unprotect(*blob));
}

TEST_F(DataProtectionTest, NeedsAMachineId)
{
    m_machineId.Set((m_temp / "no-such-file").string());
    EXPECT_FALSE(Protect("key"));
}

TEST_F(DataProtectionTest, UnprotectMakesNoSecret)
{
    const std::optional<std::string> blob = Protect("key");
    ASSERT_TRUE(blob);
    // This folder does not exist yet. A secret made here could not open the blob anyway, so
    // Unprotect must fail without creating one.
    BecomeUser("newcomer");
    EXPECT_FALSE(Unprotect(*blob));
    EXPECT_FALSE(fs::exists(m_temp / "newcomer"));
}

TEST_F(DataProtectionTest, TellsSealedBytesFromPlainOnes)
{
    const std::optional<std::string> blob = Protect("key");
    ASSERT_TRUE(blob);
    // Four bytes of a blob pass and three do not: the header check needs four bytes and nothing
    // after them, although Unprotect would refuse such a stump.
    const struct {
        std::string bytes;
        bool sealed;
    } cases[] = {
        {*blob, true}, {blob->substr(0, 4), true},   {blob->substr(0, 3), false},
        {"", false},   {"plain sign-in key", false}, {"PVP", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(HasProtectionHeader(c.bytes), c.sealed);
    }
}

TEST_F(DataProtectionTest, CreatesAPrivateSecretEvenWithAnOpenUmask)
{
    // With a umask of 0 the modes below come only from what Protect asks for. The umask belongs to
    // the whole process, so it is put back before an ASSERT can leave the test.
    const mode_t oldMask = umask(0);
    const std::optional<std::string> blob = Protect("key");
    umask(oldMask);
    ASSERT_TRUE(blob);
    EXPECT_EQ(PermissionsOf(SecretFolder()), 0700u);
    EXPECT_EQ(PermissionsOf(SecretFile()), 0600u);
    EXPECT_EQ(fs::file_size(SecretFile()), 32u);
    EXPECT_EQ(PermissionsOf(m_temp / "data"), 0700u);
    // Nothing but the secret is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(SecretFolder()), fs::directory_iterator()), 1);
}

TEST_F(DataProtectionTest, RefusesASecretOthersCouldReachOrSwap)
{
    // Each trap is also the name of a data folder, so every case starts with a new secret of its
    // own and changes one thing about it.
    const struct {
        const char* trap;
        void (*tamper)(const fs::path& folder, const fs::path& file);
    } cases[] = {
        {"group-readable-secret", [](const fs::path&, const fs::path& file) { chmod(file.c_str(), 0640); }},
        {"world-readable-secret", [](const fs::path&, const fs::path& file) { chmod(file.c_str(), 0604); }},
        {"group-open-folder", [](const fs::path& folder, const fs::path&) { chmod(folder.c_str(), 0750); }},
        {"world-open-folder", [](const fs::path& folder, const fs::path&) { chmod(folder.c_str(), 0701); }},
        {"secret-is-a-link",
         [](const fs::path& folder, const fs::path& file) {
             // The link leads to the untouched secret in the same folder, so only its being a link
             // can cause the refusal.
             fs::rename(file, folder / "real");
             fs::create_symlink(folder / "real", file);
         }},
        {"secret-cut-short", [](const fs::path&, const fs::path& file) { fs::resize_file(file, 16); }},
        {"secret-is-a-folder",
         [](const fs::path&, const fs::path& file) {
             fs::remove(file);
             fs::create_directory(file);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trap);
        BecomeUser(c.trap);
        const std::optional<std::string> blob = Protect("key");
        ASSERT_TRUE(blob);
        const fs::path folder = m_temp / c.trap / "pictavo-protect";
        c.tamper(folder, folder / "secret");
        EXPECT_FALSE(Unprotect(*blob));
        // Protect must not replace the secret either, since blobs sealed with the old one would
        // become unreadable.
        EXPECT_FALSE(Protect("key"));
    }
}

TEST_F(DataProtectionTest, RefusesASecretOwnedByAnotherAccount)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file away";
    const std::optional<std::string> blob = Protect("key");
    ASSERT_TRUE(blob);
    const uid_t nobody = 65534;
    ASSERT_EQ(chown(SecretFile().c_str(), nobody, nobody), 0);
    EXPECT_FALSE(Unprotect(*blob));
    // The file goes back to root first, so that the second refusal can only come from the owner of
    // the folder.
    ASSERT_EQ(chown(SecretFile().c_str(), 0, 0), 0);
    ASSERT_EQ(chown(SecretFolder().c_str(), nobody, nobody), 0);
    EXPECT_FALSE(Unprotect(*blob));
}

TEST_F(DataProtectionTest, RacingFirstUsesAgreeOnOneSecret)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // A new data folder makes each round a first use again.
        BecomeUser("race-" + std::to_string(round));
        // The vector has its final size before the threads start, so their references stay valid,
        // and each thread writes only its own element.
        std::vector<std::optional<std::string>> blobs(6);
        std::vector<std::thread> threads;
        for (auto& blob : blobs)
            threads.emplace_back([&blob] { blob = Protect("key"); });
        for (auto& thread : threads)
            thread.join();
        // By now one secret is on disk. A thread that sealed with another one, later replaced,
        // would leave a blob that fails here.
        for (const auto& blob : blobs) {
            ASSERT_TRUE(blob);
            EXPECT_EQ(Unprotect(*blob), "key");
        }
    }
}

}  // namespace
