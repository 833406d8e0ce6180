// Sign-in without a window: the service addresses, the page's sign-in data,
// which account names may name a file, and the account picture against the
// local test server.
#include "AccountPicture.h"
#include "Base64.h"
#include "InstallManifest.h"
#include "LocalHttpServer.h"
#include "ServiceAddress.h"
#include "SignInData.h"
#include "StringUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace {

namespace fs = std::filesystem;

// These values hold no character that needs escaping, so the expected addresses below can show
// them letter for letter.
const ServiceIdentity kIdentity{L"1.0.0.3", L"guanwan", L"ab12cd"};

TEST(BuildServiceUrl, AppendsTheIdentityAsAQueryOrToTheQueryThere)
{
    // The joint depends on whether the base already has a query: without one the identity starts
    // with "?", after "?from=app" it goes on with "&".
    const struct {
        const wchar_t* base;
        const wchar_t* expected;
    } cases[] = {
        {L"https://svc.example/Soft/Oauth/Login",
         L"https://svc.example/Soft/Oauth/Login?version=1.0.0.3&channel=guanwan&machineid=ab12cd"},
        {L"https://svc.example/Soft/Oauth/Login?from=app",
         L"https://svc.example/Soft/Oauth/Login?from=app&version=1.0.0.3&channel=guanwan&machineid=ab12cd"},
        // A "?" in first place starts no query.
        {L"?x", L"?x?version=1.0.0.3&channel=guanwan&machineid=ab12cd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << WideToAnsi(c.base));
        EXPECT_EQ(BuildServiceUrl(c.base, kIdentity), c.expected);
    }
}

TEST(BuildServiceUrl, IdentityValuesAreDataNotAddressSyntax)
{
    // Each value holds characters with a meaning in an address: a bare "&" would split the channel
    // into two parameters and a bare "#" would end the query. Text outside ASCII is escaped byte
    // by byte as UTF-8, so 机 becomes %E6%9C%BA.
    const ServiceIdentity odd{L"1.0 beta", L"a&b=c#d", L"机器"};
    EXPECT_EQ(BuildServiceUrl(L"http://h/p", odd),
              L"http://h/p?version=1.0%20beta&channel=a%26b%3Dc%23d&machineid=%E6%9C%BA%E5%99%A8");
    // The base has a query, so the key joins with "&". A plus sign must be escaped too, because
    // form decoding reads a bare one as a space.
    EXPECT_EQ(AppendSignInKey(L"http://h/p?a=1", L"k+/= &x"), L"http://h/p?a=1&ukey=k%2B%2F%3D%20%26x");
}

TEST(BuildServiceUrl, IsCutAtTheLongestAddress)
{
    // The base has 10 + 2000 characters and the identity adds 49, so the uncut address would have
    // 2059. The check holds only while the limit is no larger than that.
    const std::wstring base = L"https://h/" + std::wstring(2000, L'a');
    EXPECT_EQ(BuildServiceUrl(base, kIdentity).size(), kMaxServiceUrlChars);
}

TEST(IsOpenableAddress, OnlyWebAddressesWithoutQuotes)
{
    // The scheme is matched without regard to case and must stand at the very start, so a leading
    // space or quote refuses the address. The last two rows mark the length limit: 10 + 1014 =
    // 1024 characters pass, 1025 do not.
    const struct {
        std::wstring address;
        bool openable;
    } cases[] = {
        {L"https://svc.example/help", true},
        {L"HTTP://svc.example/a?b=c", true},
        {L"file:///etc/passwd", false},
        {L"javascript:alert(1)", false},
        {L"pictavo://run", false},
        {L"https://svc.example/\"a\"", false},
        {L"\"https://svc.example/\"", false},
        {L" https://svc.example/", false},
        {L"https://svc.example/a b", false},
        {L"https:/svc.example", false},
        {L"", false},
        {L"https://h/" + std::wstring(1014, L'a'), true},
        {L"https://h/" + std::wstring(1015, L'a'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << WideToAnsi(c.address.substr(0, 40)));
        EXPECT_EQ(IsOpenableAddress(c.address), c.openable);
    }
}

TEST(IsPlainFileName, RefusesWhatIsNoSingleName)
{
    // Only the whole names "." and ".." are special, which is why "..x" passes. The length limit
    // leaves room for the extension: 251 characters plus ".png" make 255, the usual longest file
    // name on Linux.
    const struct {
        std::wstring name;
        bool plain;
    } cases[] = {
        {L"alice", true},
        {L"张三", true},
        {L"o.k-1_2 x", true},
        {L"..x", true},
        {L"", false},
        {L".", false},
        {L"..", false},
        {L"../x", false},
        {L"a/b", false},
        {L"a\\b", false},
        {L"c:x", false},
        {L"a*b", false},
        {L"a?b", false},
        {L"a\"b", false},
        {L"a<b>", false},
        {L"a|b", false},
        {L"a\nb", false},
        {std::wstring(251, L'a'), true},
        {std::wstring(252, L'a'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << WideToAnsi(c.name.substr(0, 20)));
        EXPECT_EQ(IsPlainFileName(c.name), c.plain);
    }
}

TEST(ParseSignInData, ReadsTheMembersInOrderUpToTheFirstThatIsNoText)
{
    const std::wstring full = AnsiToWide(SignInService::EncodeSignInData(
        {{"account", "张三"}, {"uuid", "u1"}, {"ukey", "K1"}, {"img_url", "http://h/a.png"}}));
    const SignInParse parsed = ParseSignInData(full);
    // The two flags answer different questions: parsed says that the text decoded to JSON at all,
    // wellFormed that the JSON has the expected shape.
    EXPECT_TRUE(parsed.parsed);
    EXPECT_TRUE(parsed.wellFormed);
    EXPECT_EQ(parsed.data.account, L"张三");
    EXPECT_EQ(parsed.data.userId, L"u1");
    EXPECT_EQ(parsed.data.key, L"K1");
    EXPECT_EQ(parsed.data.pictureUrl, L"http://h/a.png");

    // Encodes any text as it stands, so the cases below can choose member types and top-level
    // values freely, or send something that is no JSON.
    const auto encode = [](const std::string& json) {
        return AnsiToWide(Base64Encode(reinterpret_cast<const unsigned char*>(json.data()), json.size()));
    };
    // The number in uuid ends the reading: account, which comes before it, keeps its value, while
    // ukey after it stays unset although its own value is fine.
    const SignInParse wrong = ParseSignInData(encode(R"({"account":"a","uuid":7,"ukey":"K"})"));
    EXPECT_TRUE(wrong.parsed);
    EXPECT_FALSE(wrong.wellFormed);
    EXPECT_EQ(wrong.data.account, L"a");
    EXPECT_FALSE(wrong.data.key) << "members after the bad one are not read";

    // Null and true do not count as bad members, unlike the number above: null reads as empty text
    // and true as the word "true". The absent uuid does no harm either.
    const SignInParse nulls = ParseSignInData(encode(R"({"account":null,"ukey":true})"));
    EXPECT_TRUE(nulls.wellFormed);
    EXPECT_EQ(nulls.data.account, L"");
    EXPECT_EQ(nulls.data.key, L"true");

    // An array is valid JSON but has no members to read, so it fails on shape; the two inputs
    // after it already fail on decoding.
    EXPECT_FALSE(ParseSignInData(encode("[1,2]")).wellFormed);
    EXPECT_FALSE(ParseSignInData(encode("<html></html>")).parsed);
    EXPECT_FALSE(ParseSignInData(L"这不是Base64!").parsed);
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own folder
// and its own server. A server that does not start fails the assertion in SetUp, and the test body
// is then not run.
class AccountPictureTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Start()); }
    std::string Url(const std::string& path) const { return server.BaseUrl() + path; }
    // Names in the folder, hidden ones included.
    std::vector<std::string> FolderNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(temp.path()))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted to make the
        // comparisons with fixed lists dependable.
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir temp;
    LocalHttpServer server;
};

TEST_F(AccountPictureTest, OnlyASmallWholePngIsAccepted)
{
    const std::string good = SignInService::SolidPng(64, 64, 0x123456);
    std::string badCrc = good;
    // A PNG starts with an 8-byte signature, then the header chunk's length (4), type (4) and data
    // (13). Byte 29 is therefore the first of the header's checksum, and flipping one bit leaves
    // the sizes readable but the checksum wrong.
    badCrc[29] ^= 1;
    // The side limit is tested one pixel past 1024 in each direction. Cutting 5 bytes damages only
    // the closing chunk, so the header alone cannot reveal it. The last row starts with a good
    // picture, whose own bytes push the total over 2 MiB.
    const struct {
        const char* name;
        std::string bytes;
        bool accepted;
    } cases[] = {
        {"64 x 64", good, true},
        {"1024 x 1024", SignInService::SolidPng(1024, 1024, 0), true},
        {"1025 wide", SignInService::SolidPng(1025, 1, 0), false},
        {"1025 high", SignInService::SolidPng(1, 1025, 0), false},
        {"cut short", good.substr(0, good.size() - 5), false},
        {"header damaged", badCrc, false},
        {"HTML", "<html><body>not a picture</body></html>", false},
        {"empty", "", false},
        {"over 2 MiB", good + std::string(2 * 1024 * 1024, '\0'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty answer means accepted; otherwise the text is the reason, printed when the check
        // fails.
        EXPECT_EQ(CheckAccountPicture(c.bytes).empty(), c.accepted) << CheckAccountPicture(c.bytes);
    }
}

TEST_F(AccountPictureTest, AnAcceptedPictureReplacesTheFileAndARefusedOneLeavesItAlone)
{
    const fs::path target = temp / "alice.png";
    const std::string old = SignInService::SolidPng(8, 8, 0xFF0000);
    WriteTextFile(target, old);
    server.SetPage("/huge.png", SignInService::SolidPng(2000, 10, 0));
    server.SetPage("/page.png", "<html>login expired</html>");
    server.SetPage("/gone.png", "", 404);
    // Four ways to be refused: too wide, not a picture, an HTTP error, and 3,000,000 bytes where
    // 2,097,152 are the most.
    for (const char* refused : {"/huge.png", "/page.png", "/gone.png", "/bytes?count=3000000"}) {
        SCOPED_TRACE(refused);
        const CurlResult result = FetchAccountPicture(Url(refused), target.string(), nullptr);
        // The code speaks for the whole fetch: a page that was delivered but holds no acceptable
        // picture must not come back as 200 either.
        EXPECT_NE(result.code, 200);
        EXPECT_EQ(ReadTextFile(target), old);
        EXPECT_EQ(FolderNames(), std::vector<std::string>{"alice.png"}) << "a download was left behind";
    }
    const CurlResult result = FetchAccountPicture(Url("/avatar.png"), target.string(), nullptr);
    EXPECT_EQ(result.code, 200) << result.message;
    EXPECT_EQ(ReadTextFile(target), SignInService::SolidPng(64, 64, SignInService::kAvatarColour));
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"alice.png"});
}

TEST_F(AccountPictureTest, APictureInTheInstallationFolderBecomesTheInstallations)
{
    // The manifest has to exist before the fetch, since it is what makes this folder an
    // installation.
    ASSERT_EQ(WriteInstallManifest(AnsiToWide(temp.path().string()), {"Pictavo.exe"}), 0);
    const CurlResult result = FetchAccountPicture(Url("/avatar.png"), (temp / "alice.png").string(), nullptr);
    ASSERT_EQ(result.code, 200) << result.message;
    // The fetch must have entered the picture in the manifest by itself; the test adds nothing to
    // the list.
    EXPECT_EQ(ReadInstallManifest(AnsiToWide(temp.path().string())),
              (std::vector<std::string>{"Pictavo.exe", "alice.png", "install.manifest"}));
}

TEST_F(AccountPictureTest, AStopLeavesNothingBehind)
{
    // The flag is set before the fetch begins, and the address is one that otherwise succeeds, so
    // the stop alone accounts for the failure.
    std::atomic<bool> stop{true};
    const fs::path target = temp / "bob.png";
    EXPECT_NE(FetchAccountPicture(Url("/avatar.png"), target.string(), &stop).code, 200);
    EXPECT_TRUE(FolderNames().empty());
}

TEST_F(AccountPictureTest, AnAccountThatIsNoPlainNameHasNoPicturePath)
{
    EXPECT_EQ(AccountPicturePath(L"/p", L"alice"), L"/p/alice.png");
    for (const wchar_t* name : {L"", L"../x", L"a/b", L".."})
        EXPECT_EQ(AccountPicturePath(L"/p", name), L"") << WideToAnsi(name);
    // The size becomes the right and bottom edge of dest. The path is enclosed in single quotes,
    // or in double quotes if it contains a single one; with both kinds in it no quoting works and
    // the attribute is empty.
    EXPECT_EQ(PictureImageAttribute(L"/p/a.png", 30), L"file='/p/a.png' dest='0,0,30,30'");
    EXPECT_EQ(PictureImageAttribute(L"/Bob's/a.png", 56), L"file=\"/Bob's/a.png\" dest=\"0,0,56,56\"");
    EXPECT_EQ(PictureImageAttribute(L"/'\"/a.png", 56), L"");
}

// A program folder this process cannot write to, as in a system-wide
// installation: a read-only bind mount in a mount namespace of a child
// process (root writes wherever modes say no), else the folder's mode.
// Returns what AccountPictureFolder said in that child.
std::string PictureFolderInReadOnlyProgramFolder(const fs::path& program)
{
    int channel[2];
    if (pipe(channel) != 0)
        return "no pipe";
    // The child alone enters the new mount namespace, so the read-only mount never affects the
    // test process and vanishes with the child.
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        bool readOnly = false;
        if (geteuid() == 0) {
            // The order matters: the mounts are made private first so that nothing spreads to the
            // parent's namespace, then the folder is bound onto itself, and only a remount makes
            // it read-only, because Linux ignores that flag on the first bind.
            readOnly = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                       mount(program.c_str(), program.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                       mount(nullptr, program.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
        } else {
            readOnly = chmod(program.c_str(), 0555) == 0;
        }
        const std::string answer =
            readOnly ? WideToAnsi(AccountPictureFolder(AnsiToWide(program.string()))) : "cannot make it read-only";
        [[maybe_unused]] const ssize_t written = write(channel[1], answer.data(), answer.size());
        // Leaves without running destructors or exit handlers, so the child neither deletes the
        // parent's temporary folder nor goes on with the tests.
        _exit(0);
    }
    // The parent must close its own writing end, or the read loop below would never see the end of
    // the data.
    close(channel[1]);
    std::string answer;
    char buffer[512];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<size_t>(got));
    close(channel[0]);
    waitpid(child, nullptr, 0);
    // A mode set by the child outlives it, so write permission is restored for the later removal
    // of the folder.
    chmod(program.c_str(), 0755);
    return answer;
}

TEST_F(AccountPictureTest, AProgramFolderThatCannotBeWrittenSendsPicturesToTheUsersDataFolder)
{
    const fs::path program = temp / "Pictavo App";
    fs::create_directories(program);
    // While the folder can be written to, it is itself the answer.
    EXPECT_EQ(WideToAnsi(AccountPictureFolder(AnsiToWide(program.string()))), program.string());

    const std::string chosen = PictureFolderInReadOnlyProgramFolder(program);
    if (chosen == "cannot make it read-only")
        GTEST_SKIP() << "no way to make a folder read-only for this process";
    // XDG_DATA_HOME must be set when this test runs, as the path is built from it directly.
    const fs::path expected = fs::path(std::getenv("XDG_DATA_HOME")) / "Pictavo";
    EXPECT_EQ(chosen, expected.string());
    // The child created this folder outside the read-only mount, so the parent sees it as well.
    EXPECT_TRUE(fs::is_directory(expected));
    const fs::path target = expected / "alice.png";
    EXPECT_EQ(FetchAccountPicture(Url("/avatar.png"), target.string(), nullptr).code, 200);
    EXPECT_FALSE(CheckAccountPicture(ReadTextFile(target)).size());
}

}  // namespace
