/*
 * Tests the package manifest in both directions: composing one and parsing it back, refusing text
 * that strays from the strict form, and reading it from signed bytes. The text is a header line, a
 * version line and one line per file with mode, size, SHA-256 and path. A signed manifest has two
 * hurdles, signature and then form, and each failure has its own status. The refusal tests build
 * on one good line and spoil a single part, so a row fails for the reason it names.
 */
#include "PackageManifest.h"
#include "FileDigest.h"

#include "TestSigningKey.h"

#include <gtest/gtest.h>

namespace {

// Has the form of a SHA-256 in lower-case hex, which is all that parsing looks at; it is not the
// digest of any file here.
const std::string kHash(64, 'a');

std::string Repeated(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// The caller ends each file line with its own line feed, which lets a row leave the last one out.
std::string Manifest(const std::string& fileLines, const std::string& version = "1.0.0.7")
{
    return "PictavoPackage 1\nversion " + version + "\n" + fileLines;
}

TEST(PackageManifestTest, ComposedManifestsReadBackTheSame)
{
    PackageManifest manifest;
    manifest.version = "1.0.0.7";
    // Given out of path order on purpose, with an empty file and a path holding blanks, so that
    // sorting, size 0 and the splitting of lines are covered too.
    manifest.files = {{"lib/libduikit.so", 12, Sha256Of("kit"), kProgramMode},
                      {"Pictavo.exe", 0, Sha256Of(""), kProgramMode},
                      {"skin/a name with blanks.zip", 99, Sha256Of("skin"), kDataMode}};

    const std::optional<PackageManifest> read = ParseManifest(ComposeManifest(manifest));

    ASSERT_TRUE(read);
    EXPECT_EQ(read->version, "1.0.0.7");
    ASSERT_EQ(read->files.size(), 3u);
    // Paths sort by byte value, so the capital P comes before the lower-case l of "lib/".
    EXPECT_EQ(read->files[0].path, "Pictavo.exe") << "listed in path order";
    const ManifestFile* skin = read->Find("skin/a name with blanks.zip");
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->size, 99u);
    EXPECT_EQ(skin->sha256, Sha256Of("skin"));
    EXPECT_EQ(skin->mode, kDataMode);
    EXPECT_EQ(read->Find("lib/libduikit.so")->mode, kProgramMode);
}

TEST(PackageManifestTest, AnythingOffTheStrictFormIsRefused)
{
    // The limits are tested just past their edge: 18446744073709551616 is 2 to the power of 64,
    // one more than 64 bits can hold; 16 folders plus "x" make 17 components; and 513 bytes is one
    // over the path limit. The reserved names are written in differing case, such as Config.INI,
    // so the comparison has to ignore case.
    const struct {
        const char* trap;
        std::string text;
    } cases[] = {
        {"other header", "PictavoPackage 2\nversion 1\n"},
        {"no version line", "PictavoPackage 1\n"},
        {"version with a blank", Manifest("", "1.0 beta")},
        {"version with a slash", Manifest("", "../1")},
        {"no final line end", Manifest("0644 1 " + kHash + " a.txt")},
        {"mode 0777", Manifest("0777 1 " + kHash + " a.txt\n")},
        {"mode 0666", Manifest("0666 1 " + kHash + " a.txt\n")},
        {"mode 0775", Manifest("0775 1 " + kHash + " a.txt\n")},
        {"size with a sign", Manifest("0644 +1 " + kHash + " a.txt\n")},
        {"size with a leading zero", Manifest("0644 01 " + kHash + " a.txt\n")},
        {"size past 64 bits", Manifest("0644 18446744073709551616 " + kHash + " a.txt\n")},
        {"short hash", Manifest("0644 1 " + kHash.substr(2) + " a.txt\n")},
        {"upper-case hash", Manifest("0644 1 " + std::string(64, 'A') + " a.txt\n")},
        {"no path", Manifest("0644 1 " + kHash + " \n")},
        {"parent component", Manifest("0644 1 " + kHash + " ../a.txt\n")},
        {"absolute path", Manifest("0644 1 " + kHash + " /etc/a.txt\n")},
        {"empty component", Manifest("0644 1 " + kHash + " a//b.txt\n")},
        {"backslash", Manifest("0644 1 " + kHash + " a\\b.txt\n")},
        {"control character", Manifest("0644 1 " + kHash + " a\tb.txt\n")},
        {"user's config.ini", Manifest("0644 1 " + kHash + " Config.INI\n")},
        {"package folder", Manifest("0644 1 " + kHash + " update/update.ini\n")},
        {"updater copy", Manifest("0755 1 " + kHash + " bin/VelaUpdate/Update.exe\n")},
        {"the manifest itself", Manifest("0644 1 " + kHash + " package.manifest\n")},
        {"path listed twice", Manifest("0644 1 " + kHash + " a.txt\n0644 1 " + kHash + " a.txt\n")},
        {"paths out of order", Manifest("0644 1 " + kHash + " b.txt\n0644 1 " + kHash + " a.txt\n")},
        {"seventeen levels deep", Manifest("0644 1 " + kHash + " " + Repeated("d/", 16) + "x\n")},
        {"path over 512 bytes", Manifest("0644 1 " + kHash + " " + std::string(513, 'p') + "\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trap);
        EXPECT_FALSE(ParseManifest(c.text));
    }
    // 15 folders plus "x" make 16 components, the deepest path allowed. It also proves that the
    // shared line is good, without which the refusals above would mean little.
    EXPECT_TRUE(ParseManifest(Manifest("0644 1 " + kHash + " " + Repeated("d/", 15) + "x\n")))
        << "the rows differ from a good one";
}

TEST(PackageManifestTest, OnlyTheRightSignersUntouchedManifestIsRead)
{
    const std::string key = MakeThrowawayKeyPem();
    const std::string text = Manifest("0755 3 " + kHash + " Pictavo.exe\n");
    std::string signedText;
    ASSERT_EQ(SignBytes(text, key, signedText), SignStatus::Signed);
    std::string otherSigned;
    // The same text under a second key, so that only the signer differs from the valid row.
    ASSERT_EQ(SignBytes(text, MakeThrowawayKeyPem(), otherSigned), SignStatus::Signed);
    std::string changed = signedText;
    // The signed bytes begin with the text, so an offset found in text holds in changed as well.
    // The mode turns from 0755 into 1755 after signing.
    changed[text.find("0755")] = '1';
    std::string malformed;
    // Signed with the right key, so only parsing can refuse it.
    ASSERT_EQ(SignBytes("not a manifest\n", key, malformed), SignStatus::Signed);
    // Reading through the result without a check relies on the signing asserted above.
    const SignerKey signer = ParseTrailer(signedText)->signer;

    const struct {
        const char* row;
        std::string bytes;
        ManifestStatus expected;
    } cases[] = {
        {"signed by the release key", signedText, ManifestStatus::Valid},
        {"signed by another key", otherSigned, ManifestStatus::OtherSigner},
        {"changed after signing", changed, ManifestStatus::BadSignature},
        {"no signature", text, ManifestStatus::Unsigned},
        {"signed but malformed", malformed, ManifestStatus::Malformed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // A new manifest for each row, so nothing read earlier carries over.
        PackageManifest manifest;
        EXPECT_EQ(ReadSignedManifest(c.bytes, signer, manifest), c.expected);
    }
}

}  // namespace
