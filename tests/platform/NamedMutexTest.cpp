/*
 * Checks that a named mutex reports who holds a name, across processes and within one. The fixture
 * points XDG_RUNTIME_DIR at a fresh temporary folder, so the locks of these tests meet no others.
 * To get a second holder, a test starts the NAMED_MUTEX_HOLDER program with the name and reads its
 * one-line answer, and that child inherits the changed environment. A lock lasts as long as the
 * object or process behind it, so the tests end one on purpose and then ask again.
 */
#include "NamedMutex.h"

#include "ChildProcess.h"
#include "CommandLine.h"
#include "EnvironmentScope.h"
#include "Process.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::NamedMutex;
using State = NamedMutex::State;

// The tests pass this same text as a narrow string to the holder program. Both spellings must stay
// equal, or the two processes would lock different names.
const std::wstring kConverterLock = L"{DD66664D-F1A0-47F4-8410-8151D33EA782}";

// Holds the mutex in another process and reports what that process got.
std::string HoldInOtherProcess(std::unique_ptr<ChildProcess>& holder, const std::string& name)
{
    // The caller owns the child through holder: the mutex stays held there until the child is
    // killed or its standard input ends.
    holder = std::make_unique<ChildProcess>(std::vector<std::string>{NAMED_MUTEX_HOLDER, name});
    return holder->ReadLine().value_or("no answer");
}

class NamedMutexTest : public ::testing::Test {
protected:
    // Members are set up before this body runs, so the variable already names the folder that is
    // made here. The explicit chmod gives 0700 whatever the umask is.
    NamedMutexTest()
    {
        fs::create_directory(m_temp / "runtime");
        chmod((m_temp / "runtime").c_str(), 0700);
    }

    // The fixture makes only the parent, so a test can put something unsuitable here before the
    // first mutex is built.
    fs::path RuntimeFolder() const { return m_temp / "runtime/pictavo"; }

    // Must stay declared before m_runtime, whose initializer uses it.
    TempDir m_temp;
    EnvironmentScope m_runtime{"XDG_RUNTIME_DIR", (m_temp / "runtime").string()};
};

TEST_F(NamedMutexTest, AnotherProcessHoldingItMakesItExistUntilThatProcessDies)
{
    std::unique_ptr<ChildProcess> holder;
    ASSERT_EQ(HoldInOtherProcess(holder, "{DD66664D-F1A0-47F4-8410-8151D33EA782}"), "created");

    EXPECT_EQ(NamedMutex(kConverterLock).state(), State::AlreadyExists);

    holder->Kill();
    // Kill only sends the end; waiting for it makes sure the lock is gone before the next line
    // asks.
    ASSERT_TRUE(holder->Wait());
    EXPECT_EQ(NamedMutex(kConverterLock).state(), State::Created);
}

TEST_F(NamedMutexTest, OurHoldIsSeenByAnotherProcessUntilWeDestroyIt)
{
    auto ours = std::make_unique<NamedMutex>(kConverterLock);
    ASSERT_EQ(ours->state(), State::Created);
    std::unique_ptr<ChildProcess> other;
    EXPECT_EQ(HoldInOtherProcess(other, "{DD66664D-F1A0-47F4-8410-8151D33EA782}"), "exists");

    // The name is free from here on, so the next child must get "created" where the last one got
    // "exists".
    ours.reset();
    EXPECT_EQ(HoldInOtherProcess(other, "{DD66664D-F1A0-47F4-8410-8151D33EA782}"), "created");
}

TEST_F(NamedMutexTest, SecondObjectInTheSameProcessSeesItExist)
{
    auto first = std::make_unique<NamedMutex>(kConverterLock);
    ASSERT_EQ(first->state(), State::Created);
    EXPECT_EQ(NamedMutex(kConverterLock).state(), State::AlreadyExists);
    first.reset();
    EXPECT_EQ(NamedMutex(kConverterLock).state(), State::Created);
}

TEST_F(NamedMutexTest, StartedProgramsDoNotInheritTheLock)
{
    auto ours = std::make_unique<NamedMutex>(kConverterLock);
    ASSERT_EQ(ours->state(), State::Created);
    // The sleeper is still alive when ours is destroyed. Had it inherited the lock, the name would
    // still be taken below.
    const platform::LaunchResult sleeper = platform::StartProcess(L"/bin/sleep 30");
    ASSERT_TRUE(sleeper.started());

    ours.reset();
    EXPECT_EQ(NamedMutex(kConverterLock).state(), State::Created);
    platform::TerminateProcess(sleeper.pid);
}

TEST_F(NamedMutexTest, NamesStayInsideThePrivateFolderAndNeverShareAFile)
{
    // Separators, parent steps and near twins such as "a/b", "a_b" and "a%2Fb", which a simple
    // replacement of characters would map to one file.
    const std::wstring names[] = {
        kConverterLock, L"a/b", L"a_b", L"a%2Fb", L"../../escape", L"..", L"Global\\x", L"照片", L"", L"a b\nc",
    };
    // All are held at once, so two names sharing a file would show up as AlreadyExists, and the
    // count below must give ten files for ten names.
    std::vector<std::unique_ptr<NamedMutex>> held;
    for (const std::wstring& name : names) {
        SCOPED_TRACE(testing::Message() << "name #" << held.size());
        held.push_back(std::make_unique<NamedMutex>(name));
        EXPECT_EQ(held.back()->state(), State::Created);
        EXPECT_EQ(fs::path(held.back()->lockFile()).parent_path(), RuntimeFolder());
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(RuntimeFolder()), fs::directory_iterator()),
              static_cast<std::ptrdiff_t>(std::size(names)));

    struct stat info {};
    ASSERT_EQ(stat(RuntimeFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(NamedMutexTest, RefusesARuntimeFolderOthersCanReach)
{
    fs::create_directories(RuntimeFolder());
    // Set after creation because the umask could strip the group bits that this case is about.
    chmod(RuntimeFolder().c_str(), 0770);
    NamedMutex mutex(kConverterLock);
    EXPECT_EQ(mutex.state(), State::Error);
    EXPECT_EQ(mutex.error(), EACCES);
}

TEST_F(NamedMutexTest, RefusesALinkPlantedAsTheRuntimeFolder)
{
    fs::create_directories(m_temp / "elsewhere");
    // The target is ours and has mode 0700, so the link itself is the only ground for refusal.
    chmod((m_temp / "elsewhere").c_str(), 0700);
    fs::create_directory_symlink(m_temp / "elsewhere", RuntimeFolder());
    EXPECT_EQ(NamedMutex(kConverterLock).state(), State::Error);
}

}  // namespace
