/*
 * Exercises file signing and checking on real files in a temporary folder, from a single signature
 * up to a whole staged tree and the command-line signing tool. A signature is a trailer of fixed
 * size at the end of the file, and it names the public key that made it. Checking therefore asks
 * two things: whether the trailer fits the bytes before it, and whether its signer is the expected
 * one. The fixture supplies two unrelated keys, so a test can tell a damaged file from one that
 * someone else signed.
 */
#include "CodeSignature.h"
#include "StagedTreeCheck.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// A throwaway Ed25519 key as PEM text; no key ever lives in the repository.
std::string NewPrivateKeyPem()
{
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    EXPECT_NE(key, nullptr);
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    // The pointer refers to the BIO's own buffer, so the text is copied into a string before
    // BIO_free releases it.
    const long size = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<size_t>(size));
    BIO_free(bio);
    EVP_PKEY_free(key);
    return pem;
}

std::wstring Wide(const fs::path& path)
{
    return path.wstring();
}

class CodeSignatureTest : public ::testing::Test {
protected:
    // Writes content under the fixture's folder and signs it with pem. The name may hold
    // subfolders, such as "staged/lib/x.DLL", which are created first.
    fs::path SignedCopy(const std::string& name, const std::string& content, const std::string& pem)
    {
        const fs::path file = m_dir / name;
        fs::create_directories(file.parent_path());
        WriteTextFile(file, content);
        EXPECT_EQ(SignFile(Wide(file), pem), SignStatus::Signed);
        return file;
    }

    // A missing signer is recorded as a failure, but a default key is returned so that the test
    // goes on instead of reading an empty optional.
    SignerKey SignerOf(const fs::path& file)
    {
        const std::optional<SignerKey> signer = ReadSigner(Wide(file));
        EXPECT_TRUE(signer.has_value());
        return signer.value_or(SignerKey{});
    }

    TempDir m_dir;
    // GoogleTest builds a new fixture for each test, so keys and files are not shared between
    // tests.
    std::string m_key = NewPrivateKeyPem();
    std::string m_otherKey = NewPrivateKeyPem();
};

}  // namespace

TEST_F(CodeSignatureTest, SignedFileVerifiesAndKeepsItsBytesAndPermissions)
{
    const fs::path file = m_dir / "Pictavo.exe";
    WriteTextFile(file, "program bytes");
    // Set before signing, so that the last check shows whether signing kept the mode.
    fs::permissions(file, fs::perms(0755));
    ASSERT_EQ(SignFile(Wide(file), m_key), SignStatus::Signed);

    EXPECT_EQ(VerifyFile(Wide(file), SignerOf(file)), SignatureStatus::Valid);
    EXPECT_TRUE(ReadTextFile(file).starts_with("program bytes"));
    // The content stays in front and the trailer follows it: 13 bytes of content plus
    // kTrailerSize.
    EXPECT_EQ(fs::file_size(file), std::string("program bytes").size() + kTrailerSize);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0755));
}

TEST_F(CodeSignatureTest, SigningAgainReplacesTheTrailerInsteadOfStackingOne)
{
    const fs::path file = SignedCopy("a.so", "library", m_key);
    ASSERT_EQ(SignFile(Wide(file), m_otherKey), SignStatus::Signed);
    // 7 bytes of content and one trailer; a stacked signature would add kTrailerSize twice.
    EXPECT_EQ(fs::file_size(file), std::string("library").size() + kTrailerSize);
    // A file signed only with the second key shows which signer the replaced trailer must name.
    const fs::path reference = SignedCopy("b.so", "library", m_otherKey);
    EXPECT_EQ(SignerOf(file), SignerOf(reference));
}

TEST_F(CodeSignatureTest, TamperedUnsignedAndForeignFilesAreRefused)
{
    const fs::path reference = SignedCopy("reference.exe", "reference", m_key);
    const SignerKey signer = SignerOf(reference);
    const std::string good = ReadTextFile(SignedCopy("good.exe", "0123456789 program", m_key));
    // The content is 18 bytes long, so the trailer starts at offset 18.
    const size_t trailerStart = good.size() - kTrailerSize;

    // Rows that keep the length but change a byte expect BadSignature. Rows that add or drop bytes
    // expect Unsigned, because the file then no longer ends in a trailer that fits what precedes
    // it. The xor with 1 changes the last byte whatever its value, which a fixed replacement could
    // not promise with a new key on each run. The last row is intact but made with the second key,
    // so only the signer differs.
    const struct {
        const char* trap;
        std::string bytes;
        SignatureStatus expected;
    } cases[] = {
        {"good-file", good, SignatureStatus::Valid},
        {"flipped-byte-in-content", std::string(good).replace(3, 1, "X"), SignatureStatus::BadSignature},
        {"flipped-byte-in-signature",
         std::string(good).replace(good.size() - 1, 1, 1, static_cast<char>(good.back() ^ 1)),
         SignatureStatus::BadSignature},
        {"byte-appended-after-trailer", good + "!", SignatureStatus::Unsigned},
        {"trailer-followed-by-a-second-copy", good + good.substr(trailerStart), SignatureStatus::Unsigned},
        {"content-cut-before-trailer", good.substr(1), SignatureStatus::Unsigned},
        {"unsigned-file", "0123456789 program", SignatureStatus::Unsigned},
        {"empty-file", "", SignatureStatus::Unsigned},
        {"signed-with-another-key", ReadTextFile(SignedCopy("other.exe", "0123456789 program", m_otherKey)),
         SignatureStatus::OtherSigner},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.trap);
        const fs::path file = m_dir / (std::string(row.trap) + ".exe");
        WriteTextFile(file, row.bytes);
        EXPECT_EQ(VerifyFile(Wide(file), signer), row.expected);
    }
    // A file that cannot be opened is told apart from one that merely lacks a signature.
    EXPECT_EQ(VerifyFile(Wide(m_dir / "missing.exe"), signer), SignatureStatus::Unreadable);
}

TEST_F(CodeSignatureTest, ReadSignerNamesNoSignerForDamagedOrUnsignedFiles)
{
    const fs::path file = SignedCopy("Update.exe", "updater", m_key);
    std::string bytes = ReadTextFile(file);
    // The trailer itself is untouched here, so getting no signer shows that ReadSigner checks the
    // signature before it names anyone.
    bytes[0] ^= 1;
    WriteTextFile(file, bytes);
    EXPECT_FALSE(ReadSigner(Wide(file)).has_value());
    WriteTextFile(file, "updater");
    EXPECT_FALSE(ReadSigner(Wide(file)).has_value());
}

TEST_F(CodeSignatureTest, SignFileRefusesKeysThatAreNotEd25519PrivateKeys)
{
    const fs::path file = m_dir / "x.exe";
    WriteTextFile(file, "x");
    // A well-formed private key of the wrong type, so that refusal must rest on the key's kind and
    // not on broken PEM text.
    EVP_PKEY* ecKey = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, ecKey, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const std::string ecPem(data, static_cast<size_t>(BIO_get_mem_data(bio, &data)));
    BIO_free(bio);
    EVP_PKEY_free(ecKey);

    for (const std::string& key : {std::string(), std::string("not a key"), ecPem}) {
        EXPECT_EQ(SignFile(Wide(file), key), SignStatus::BadKey);
    }
    // A refused key must leave the file as it was, with no partial trailer.
    EXPECT_EQ(ReadTextFile(file), "x");
    // The key is good this time, so the result can only come from the missing file.
    EXPECT_EQ(SignFile(Wide(m_dir / "missing.exe"), m_key), SignStatus::Unreadable);
}

TEST_F(CodeSignatureTest, NamesThatNeedASignature)
{
    // The extension is compared without regard to case.
    for (const wchar_t* name : {L"Pictavo.exe", L"UNINST.EXE", L"x.dll", L"libduikit.so", L"a.So"})
        EXPECT_TRUE(NeedsCodeSignature(name)) << fs::path(name);
    // Only the last extension counts: "a.exe.txt" and "libx.so.1" do not match, nor does "exe"
    // without a dot.
    for (const wchar_t* name : {L"config.ini", L"exe", L"a.exe.txt", L"skin.zip", L"libx.so.1"})
        EXPECT_FALSE(NeedsCodeSignature(name)) << fs::path(name);
}

TEST_F(CodeSignatureTest, StagedTreePassesOnlyWhenEveryProgramAndLibraryHasTheUpdatersSigner)
{
    // The updater lies outside the staged folder: it supplies the expected signer and is not one
    // of the files under test.
    const fs::path updater = SignedCopy("tmp/Update.exe", "updater", m_key);
    const fs::path staged = m_dir / "staged";
    SignedCopy("staged/Pictavo.exe", "converter", m_key);
    SignedCopy("staged/lib/libduikit.so", "kit", m_key);
    WriteTextFile(staged / "config.ini", "unsigned data is fine");
    std::vector<std::wstring> rejected;
    EXPECT_TRUE(VerifyStagedTree(Wide(staged), Wide(updater), rejected));
    EXPECT_TRUE(rejected.empty());

    SignedCopy("staged/lib/x.DLL", "foreign", m_otherKey);
    WriteTextFile(staged / "Uninst.exe", "unsigned");
    // The link's target is correctly signed, yet the link is expected among the rejected: a link
    // does not pass on the strength of what it points to.
    fs::create_symlink(staged / "Pictavo.exe", staged / "link.so");
    EXPECT_FALSE(VerifyStagedTree(Wide(staged), Wide(updater), rejected));
    std::vector<std::wstring> expected = {Wide(staged / "Uninst.exe"), Wide(staged / "lib/x.DLL"),
                                          Wide(staged / "link.so")};
    // Both lists are sorted because the order in which a folder is walked is not fixed.
    std::sort(rejected.begin(), rejected.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rejected, expected);
}

TEST_F(CodeSignatureTest, AnUnsignedUpdaterRefusesEveryPackage)
{
    const fs::path updater = m_dir / "Update.exe";
    WriteTextFile(updater, "unsigned updater");
    // The staged program is correctly signed, so the refusal comes from the updater, which gives
    // no signer to compare with.
    SignedCopy("staged/Pictavo.exe", "converter", m_key);
    std::vector<std::wstring> rejected;
    EXPECT_FALSE(VerifyStagedTree(Wide(m_dir / "staged"), Wide(updater), rejected));
    // This folder is never created; having nothing to reject must not turn into a pass when the
    // updater has no signer.
    EXPECT_FALSE(VerifyStagedTree(Wide(m_dir / "empty-staged"), Wide(updater), rejected));
}

TEST_F(CodeSignatureTest, SigningToolSignsEachNamedFileWithTheKeyFile)
{
    const fs::path keyFile = m_dir / "private.pem";
    WriteTextFile(keyFile, m_key);
    const fs::path first = m_dir / "one.exe";
    const fs::path second = m_dir / "two.so";
    WriteTextFile(first, "one");
    WriteTextFile(second, "two");
    // Single quotes keep each path one argument for the shell, even with blanks in it.
    const std::string command = std::string("'") + PICTAVO_SIGN_TOOL + "' --key '" + keyFile.string() + "' '" +
                                first.string() + "' '" + second.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const SignerKey signer = SignerOf(first);
    EXPECT_EQ(VerifyFile(Wide(second), signer), SignatureStatus::Valid);
    // The tool and SignFile must name the same signer for the same key, or files signed by one
    // would fail against the other.
    EXPECT_EQ(SignerOf(SignedCopy("three.exe", "three", m_key)), signer);

    // The error text is discarded because this failure is expected; only the exit status matters.
    const std::string missingKey = std::string("'") + PICTAVO_SIGN_TOOL + "' --key '" + (m_dir / "none.pem").string() +
                                   "' '" + first.string() + "' 2>/dev/null";
    EXPECT_NE(std::system(missingKey.c_str()), 0);
}
