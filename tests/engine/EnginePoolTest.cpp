// The engine pool against the real pictavo-engine program: what it writes,
// how the tabs share it, and what a crashing, hanging or cancelled engine
// leaves behind (only a failed row, no file, no process).
#include "EnginePool.h"
#include "CLog.h"
#include "ConversionEngine.h"
#include "ConversionWorker.h"
#include "DecodedImage.h"
#include "EngineFixtures.h"
#include "EnvironmentScope.h"
#include "RecordCollector.h"
#include "StringUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Upper bound for waits that should succeed; a stuck engine then fails the test instead of
// blocking the whole run.
constexpr auto kDeadline = 60s;

EnginePoolOptions PoolOptions(int size = 2)
{
    EnginePoolOptions options;
    options.program = PICTAVO_ENGINE_PROGRAM;
    options.size = size;
    return options;
}

// Engines started while this lives honour the test-only requests.
class TestRequestsAllowed {
public:
    // Child processes inherit the environment when they start, so this object must exist before
    // the pool starts the engines that need it.
    TestRequestsAllowed() { setenv(kEngineTestRequestsVariable, "1", 1); }
    // Removes the variable instead of restoring an earlier value, so two of these must not
    // overlap.
    ~TestRequestsAllowed() { unsetenv(kEngineTestRequestsVariable); }
};

// Collects pool results by submission index, with a bounded wait.
class Results {
public:
    // The callback keeps a pointer to this object, so every submitted request must have been
    // answered before the object is destroyed.
    EngineCallback For(std::size_t index)
    {
        return [this, index](EngineResult result) {
            std::lock_guard<std::mutex> hold(m_lock);
            // Answers may arrive in any order. If index 5 comes first the vector grows to 6
            // default entries; a later index 2 gives max(6, 3) and leaves the size alone.
            m_results.resize(std::max(m_results.size(), index + 1));
            m_results[index] = std::move(result);
            m_order.push_back(index);
            m_changed.notify_all();
        };
    }
    // Counts callbacks rather than stored entries: after index 5 alone m_results has 6 entries but
    // m_order has 1. An index answered twice counts twice.
    bool WaitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, kDeadline, [&] { return m_order.size() >= count; });
    }
    // Returns a copy taken under the lock. An index below the highest one seen but not yet
    // answered yields a default result, so wait first; beyond the end, at() throws.
    EngineResult At(std::size_t index)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_results.at(index);
    }
    std::vector<std::size_t> Order()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_order;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<EngineResult> m_results;
    std::vector<std::size_t> m_order;
};

EngineRequest Request(EngineRequestKind kind, const fs::path& input = {}, const fs::path& output = {},
                      OutputFormat format = OutputFormat::None)
{
    EngineRequest request;
    request.kind = kind;
    request.input = input.string();
    request.output = output.string();
    request.format = format;
    // Derived from the output's stem, so "first.png" gives "testfirst". Requests without an
    // output, such as Size, carry no tag.
    request.scratchTag = output.empty() ? std::string() : "test" + output.stem().string();
    return request;
}

bool IsGone(pid_t pid)
{
    // Signal 0 only asks whether the process exists. A killed child that has not been waited for
    // still exists, so true also means that it was reaped; any other error, such as a lack of
    // permission, counts as still there.
    return kill(pid, 0) != 0 && errno == ESRCH;
}

// Polls until done() holds; false at the deadline.
template <typename Condition>
bool WaitUntil(Condition done, std::chrono::milliseconds limit = kDeadline)
{
    // The condition is tested before the clock, so it runs at least once even with a zero limit.
    // The limit is only noticed between calls, so done() itself must not block.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

struct TabCase {
    const char* fixture;  // nullptr: the file does not exist
    const char* name;
    OutputFormat outputType;
};

std::vector<ConversionItem> MakeItems(const fs::path& inputs, TabKind tab, const std::vector<TabCase>& cases)
{
    std::vector<ConversionItem> items;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Without a fixture the item still gets its path, which then leads to nothing and must
        // produce a failed record.
        if (cases[i].fixture)
            CopyFixture(cases[i].fixture, inputs, cases[i].name);
        ConversionItem item;
        // The id is the index into cases, which lets a test find the case again from a record that
        // arrives in any order.
        item.id = static_cast<std::int32_t>(i);
        item.inputPath = AnsiToWide((inputs / cases[i].name).string());
        item.outputType = cases[i].outputType;
        item.tab = tab;
        item.resizePercent = 50;
        item.quality = 80;
        items.push_back(item);
    }
    return items;
}

// Every item exactly one record, and exactly one last flag: on the final one.
void ExpectOneRecordEachAndOneLastFlag(const std::vector<ConversionResult>& records, std::size_t items)
{
    // A failed ASSERT leaves only this helper, not the calling test; here it protects the
    // per-record checks from a wrong count.
    ASSERT_EQ(records.size(), items);
    // Counting per id finds duplicates that the total hides: ids 0, 0, 2 are three records but
    // give {2, 0, 1} instead of {1, 1, 1}.
    std::vector<int> seen(items, 0);
    for (std::size_t i = 0; i < records.size(); ++i) {
        ++seen.at(static_cast<std::size_t>(records[i].id));
        EXPECT_EQ(records[i].last, i + 1 == records.size() ? 1 : 0) << "record " << i;
    }
    EXPECT_EQ(seen, std::vector<int>(items, 1));
}

// A 12-megapixel JPEG (the 64 x 48 quadrants enlarged to 4000 x 3000), made
// once: converting it to PNG takes seconds, long enough to act in between.
const fs::path& BigPhoto()
{
    static TempDir folder;
    // Static, so the first test that asks pays for the enlargement and the later ones share the
    // file; they must not change it. The 6250 is a percentage: 64 x 62.5 = 4000 and 48 x 62.5 =
    // 3000. A failure here is reported but does not stop the calling test.
    static const fs::path big = [] {
        const fs::path path = folder / "big.jpg";
        std::string error;
        if (!CompressImage(FixturePath("quadrants.jpg").string(), path.string(), OutputFormat::Jpeg, 6250, 90, error))
            ADD_FAILURE() << error;
        return path;
    }();
    return big;
}

// The file's bytes; for a PNG without its tIME chunk, the moment of writing,
// which two runs share only when they fall into the same second.
std::string BytesBesidesWriteTime(const fs::path& file)
{
    std::string bytes = ReadTextFile(file);
    if (file.extension() != ".png")
        return bytes;
    // Starts behind the 8-byte PNG signature and walks chunk by chunk. Each chunk has 4 bytes of
    // length, 4 of type, the data and 4 of checksum, so it takes length + 12 bytes, and a rest
    // shorter than 12 ends the walk.
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        // Goes through unsigned char because a plain char may be signed: 0x80 would otherwise
        // widen to 0xFFFFFF80 and spoil the length.
        const auto byte = [&](std::size_t i) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
        };
        // Big-endian: the bytes 0, 0, 1, 0 mean 256.
        const std::size_t length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
        // After the erase the next chunk has moved to the same offset, so at only advances in the
        // other branch. The 7 data bytes of a tIME chunk make 19 bytes to remove.
        if (bytes.compare(at + 4, 4, "tIME") == 0)
            bytes.erase(at, length + 12);
        else
            at += length + 12;
    }
    return bytes;
}

bool SameBytes(const fs::path& a, const fs::path& b)
{
    return BytesBesidesWriteTime(a) == BytesBesidesWriteTime(b);
}

// Runs the same items twice, through the pool and then with workers that have no pool, and takes
// the second run as the reference for the first. Both the records and the files must agree.
TEST(EnginePool, ThreeTabsAtOnceWriteWhatTheInProcessEngineWrites)
{
    TempDir inputs, pooled, inProcess;
    // All three tabs read from one folder and write into one, so both the input names and the
    // resulting output names must differ across the tabs.
    const std::vector<TabCase> tabs[3] = {
        {{"quadrants.jpg", "Holiday Photo.JPEG", OutputFormat::Bmp},
         {"quadrants-two-frames.psd", "layers.psd", OutputFormat::Png},
         {nullptr, "vanished.png", OutputFormat::Jpeg},
         {"quadrants.bmp", "scan.bmp", OutputFormat::Jpeg},
         {"transparent-corner.png", "corner.png", OutputFormat::Png},
         {"truncated.png", "cut.png", OutputFormat::Png}},
        {{"quadrants.heic", "IMG_0001.HEIC", OutputFormat::Jpeg},
         {"quadrants.heic", "IMG_0002.heic", OutputFormat::Png}},
        {{"quadrants.png", "small.png", OutputFormat::Bmp},
         {"exif-rotated-90.jpg", "rotated.jpg", OutputFormat::Jpeg},
         {"quadrants.jpg", "half.jpg", OutputFormat::Png}},
    };
    const TabKind kinds[3] = {TabKind::Normal, TabKind::Heic, TabKind::Compress};

    // Made once: a PNG keeps its input's times, so both runs read the same files.
    std::vector<ConversionItem> items[3];
    for (int t = 0; t < 3; ++t)
        items[t] = MakeItems(inputs.path(), kinds[t], tabs[t]);
    // Two engines for three tabs, so the tabs have to share them.
    EnginePool pool(PoolOptions());
    ASSERT_TRUE(pool.IsAvailable());
    for (bool throughPool : {true, false}) {
        const fs::path folder = throughPool ? pooled.path() : inProcess.path();
        // Declared before the workers so that it is destroyed after them: the workers deliver into
        // these collectors.
        RecordCollector records[3];
        std::vector<std::unique_ptr<ConversionWorker>> workers;
        for (int t = 0; t < 3; ++t) {
            workers.push_back(
                std::make_unique<ConversionWorker>(kinds[t], records[t].Sink(), throughPool ? &pool : nullptr));
            ASSERT_TRUE(workers.back()->Launch());
        }
        // Conversions start in a loop of their own, before any waiting, so that the tabs really
        // run at the same time.
        for (int t = 0; t < 3; ++t)
            workers[t]->StartConversion(items[t], AnsiToWide(folder.string()), 7);
        for (int t = 0; t < 3; ++t) {
            SCOPED_TRACE(testing::Message() << "tab " << t << (throughPool ? " through the pool" : " in process"));
            ASSERT_TRUE(records[t].WaitFor(tabs[t].size())) << "not every item was reported within a minute";
            const std::vector<ConversionResult> got = records[t].Records();
            ExpectOneRecordEachAndOneLastFlag(got, tabs[t].size());
            for (const ConversionResult& record : got) {
                EXPECT_EQ(record.run, 7u);
                const TabCase& c = tabs[t][static_cast<std::size_t>(record.id)];
                // Two items must fail: the one without a file and the truncated PNG. Error text is
                // expected exactly for those two.
                const bool ok = c.fixture && std::string(c.fixture) != "truncated.png";
                EXPECT_EQ(record.resultCode, ok ? 0 : -1) << c.name;
                EXPECT_EQ(record.errorText.empty(), ok) << c.name;
            }
        }
    }

    const std::string names = ListFolder(pooled.path());
    // Must hold before the loop below, which opens the file of the same name in the other folder.
    ASSERT_EQ(names, ListFolder(inProcess.path()));
    // Eleven items less the two failures give nine files. The order is by byte value, so capitals
    // come before small letters.
    EXPECT_EQ(names, "Holiday Photo.bmp IMG_0001.jpg IMG_0002.png corner.png half.png layers.png rotated.jpg "
                     "scan.jpg small.bmp");
    for (const auto& entry : fs::directory_iterator(pooled.path())) {
        const fs::path mine = entry.path();
        const fs::path theirs = inProcess.path() / mine.filename();
        SCOPED_TRACE(mine.filename().string());
        // JPEG outputs are compared after decoding, by size and by quadrant colours within the
        // tolerance, instead of by their bytes.
        if (mine.extension() != ".jpg") {
            EXPECT_TRUE(SameBytes(mine, theirs)) << "PNG and BMP outputs are byte for byte the same";
            continue;
        }
        DecodedImage ours(mine), reference(theirs);
        EXPECT_EQ(ours.Width(), reference.Width());
        EXPECT_EQ(ours.Height(), reference.Height());
        ExpectQuadrants(ours, reference.QuadrantCentres());
    }
}

// Alternates ordinary conversions with a crash and a hang on a pool of one process, so each
// conversion after a failure can only succeed if the dead engine was replaced.
TEST(EnginePool, ACrashingOrHangingEngineFailsOnlyItsRequestAndAFreshProcessTakesTheNext)
{
    TestRequestsAllowed allowed;
    TempDir inputs, outputs;
    const fs::path photo = CopyFixture("quadrants.jpg", inputs.path(), "photo.jpg");
    EnginePoolOptions options = PoolOptions(1);
    // With nothing added per mebibyte the hanging request is given up after 1.5 seconds. The
    // ordinary conversions must finish within the same limit.
    options.baseTimeLimit = 1500ms;
    options.timeLimitPerMebibyte = 0ms;
    EnginePool pool(options);

    const struct {
        EngineRequest request;
        EngineOutcome outcome;
        const char* reason;
    } cases[] = {
        {Request(EngineRequestKind::Convert, photo, outputs / "first.png", OutputFormat::Png), EngineOutcome::Answered,
         ""},
        {Request(EngineRequestKind::TestCrash, photo, outputs / "crash.png"), EngineOutcome::Crashed, "signal 11"},
        {Request(EngineRequestKind::Convert, photo, outputs / "second.png", OutputFormat::Png), EngineOutcome::Answered,
         ""},
        {Request(EngineRequestKind::TestHang, photo, outputs / "hang.png"), EngineOutcome::TimedOut,
         "without a result"},
        {Request(EngineRequestKind::Convert, photo, outputs / "third.bmp", OutputFormat::Bmp), EngineOutcome::Answered,
         ""},
    };
    Results results;
    std::vector<pid_t> pids;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        pool.Submit(0, cases[i].request, results.For(i));
        // One at a time, so each request's process is known.
        ASSERT_TRUE(results.WaitFor(i + 1)) << "request " << i << " was not answered within a minute";
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].request.output);
        const EngineResult result = results.At(i);
        EXPECT_EQ(result.outcome, cases[i].outcome);
        // In this table an answered request is also a successful one; a crash or a timeout must
        // never look like success.
        EXPECT_EQ(result.answer.succeeded, cases[i].outcome == EngineOutcome::Answered) << result.answer.errorText;
        // The error text must name the cause: the signal number for the crash, the missing result
        // for the hang.
        EXPECT_NE(result.answer.errorText.find(cases[i].reason), std::string::npos) << result.answer.errorText;
    }
    EXPECT_EQ(ListFolder(outputs.path()), "first.png second.png third.bmp") << "no scratch file of a dead engine stays";
    ASSERT_EQ(pool.Processes().size(), 1u) << "a fresh process took the last request";
}

// ImageMagick reads its configuration path as a list split at ":", so a
// temporary folder whose name holds one must not hide the engine's policy.
TEST(EnginePool, AnEngineStartsWhateverTheTemporaryFolderIsCalled)
{
    TempDir inputs, outputs, temporary;
    const fs::path photo = CopyFixture("quadrants.jpg", inputs.path(), "photo.jpg");
    const fs::path awkward = temporary / "临时 [1] 50%:*";
    fs::create_directories(awkward);
    EnvironmentScope folder("TMPDIR", awkward.string());
    // The engines must find the policy by themselves, not through this
    // process's own ImageMagick set-up.
    EnvironmentScope magickPath("MAGICK_CONFIGURE_PATH", "");
    magickPath.Unset();
    // Created after both environment changes, because its engines take over the environment of
    // this process as they start.
    EnginePool pool(PoolOptions(1));
    Results results;
    pool.Submit(0, Request(EngineRequestKind::Convert, photo, outputs / "photo.png", OutputFormat::Png),
                results.For(0));
    ASSERT_TRUE(results.WaitFor(1));
    const EngineResult result = results.At(0);
    EXPECT_EQ(result.outcome, EngineOutcome::Answered);
    EXPECT_TRUE(result.answer.succeeded) << result.answer.errorText;
    EXPECT_EQ(ListFolder(outputs.path()), "photo.png");
}

// Cancels through the worker while the engine is in the middle of writing, then checks the
// process, the folder and the records separately.
TEST(EnginePool, CancelDuringABigConversionLeavesNoOutputNoScratchFileAndNoProcessOfTheTab)
{
    TempDir outputs;
    const fs::path& big = BigPhoto();

    EnginePool pool(PoolOptions());
    RecordCollector records;
    ConversionWorker worker(TabKind::Normal, records.Sink(), &pool);
    ASSERT_TRUE(worker.Launch());
    ConversionItem item;
    item.id = 0;
    item.inputPath = AnsiToWide(big.string());
    item.outputType = OutputFormat::Png;
    worker.StartConversion({item}, AnsiToWide(outputs.path().string()), 1);

    std::vector<pid_t> working;
    ASSERT_TRUE(WaitUntil([&] {
        working = pool.ProcessesWorkingFor(static_cast<int>(TabKind::Normal));
        // Both conditions matter: a process alone may still be reading its input. The rfind at
        // position 0 is a starts-with test, and the scratch name is the only one expected in this
        // folder.
        return !working.empty() && ListFolder(outputs.path()).rfind(".pictavo-", 0) == 0;
    })) << "the engine never started writing";
    worker.CancelConversion();

    EXPECT_TRUE(WaitUntil([&] { return IsGone(working.front()); }, 2000ms)) << "the tab's engine process still runs";
    // Checked only after the process is gone; the pool must by then no longer list it for the tab.
    EXPECT_TRUE(pool.ProcessesWorkingFor(static_cast<int>(TabKind::Normal)).empty());
    EXPECT_TRUE(WaitUntil([&] { return ListFolder(outputs.path()).empty(); }, 2000ms))
        << "left behind: " << ListFolder(outputs.path());
    // Waits for something that must not happen, so the short limit is always used up when the test
    // passes.
    EXPECT_FALSE(records.WaitFor(1, 300ms)) << "a cancelled item got a record";
}

// Destroys the pool while a long conversion runs; the request must still get its callback, and its
// scratch file must go as well.
TEST(EnginePool, ShutdownEndsEveryEngineProcessAtOnce)
{
    TempDir outputs;
    const fs::path& big = BigPhoto();
    // On the heap so that the test can end the pool at a chosen moment. It must end before
    // results, which is declared later and would otherwise be destroyed first while a callback
    // still points to it.
    auto pool = std::make_unique<EnginePool>(PoolOptions());
    Results results;
    pool->Submit(1, Request(EngineRequestKind::Convert, big, outputs / "big.png", OutputFormat::Png), results.For(0));
    std::vector<pid_t> pids;
    // Keeps the process ids from the successful poll, since the pool cannot be asked once it is
    // destroyed.
    ASSERT_TRUE(WaitUntil([&] { return !(pids = pool->ProcessesWorkingFor(1)).empty(); }));
    pool.reset();
    // No polling here: the engine must be killed and reaped by the time the destructor returns.
    EXPECT_TRUE(IsGone(pids.front()));
    ASSERT_TRUE(results.WaitFor(1));
    EXPECT_EQ(results.At(0).outcome, EngineOutcome::Cancelled);
    EXPECT_EQ(ListFolder(outputs.path()), "");
}

TEST(EnginePool, EnginesStartedAheadWaitForTheFirstRequestAndAKilledOneIsReplacedAhead)
{
    TempDir inputs, outputs;
    const fs::path photo = CopyFixture("quadrants.jpg", inputs.path(), "photo.jpg");
    EnginePool pool(PoolOptions(2));
    pool.StartEngines();
    ASSERT_TRUE(WaitUntil([&] { return pool.Processes().size() == 2; })) << "the engines did not start ahead";
    // Remembered to tell the engines started ahead from any process started later.
    const std::vector<pid_t> ahead = pool.Processes();

    // The big conversion runs on one of the engines already started; the
    // cancel kills it, and a fresh one takes its place before any request.
    Results results;
    pool.Submit(0, Request(EngineRequestKind::Convert, BigPhoto(), outputs / "big.png", OutputFormat::Png),
                results.For(0));
    std::vector<pid_t> working;
    ASSERT_TRUE(WaitUntil([&] { return !(working = pool.ProcessesWorkingFor(0)).empty(); }));
    // The request must land on a waiting engine; otherwise starting ahead would have saved no
    // time.
    EXPECT_NE(std::find(ahead.begin(), ahead.end(), working.front()), ahead.end()) << "a new process took the request";
    pool.Cancel(0);
    ASSERT_TRUE(results.WaitFor(1));
    EXPECT_EQ(results.At(0).outcome, EngineOutcome::Cancelled);
    // The size alone proves nothing, as it is also 2 before the pool has noticed the death. The
    // killed process must be absent from the list too.
    EXPECT_TRUE(WaitUntil([&] {
        const std::vector<pid_t> now = pool.Processes();
        return now.size() == 2 && std::find(now.begin(), now.end(), working.front()) == now.end();
    })) << "the killed engine was not replaced ahead";
    EXPECT_TRUE(IsGone(working.front()));

    pool.Submit(0, Request(EngineRequestKind::Convert, photo, outputs / "photo.bmp", OutputFormat::Bmp),
                results.For(1));
    ASSERT_TRUE(results.WaitFor(2));
    EXPECT_TRUE(results.At(1).answer.succeeded) << results.At(1).answer.errorText;
    // The pool still works after the cancel, and the cancelled conversion left neither big.png nor
    // a scratch file.
    EXPECT_EQ(ListFolder(outputs.path()), "photo.bmp");
}

// A single process makes the order of the answers the order in which the pool chose the requests.
TEST(EnginePool, AFreeProcessGoesToTheTabWithTheFewestRequestsRunning)
{
    TempDir inputs;
    const fs::path photo = CopyFixture("quadrants.jpg", inputs.path(), "photo.jpg");
    EnginePool pool(PoolOptions(1));
    Results results;
    // The first request starts the process, which takes far longer than
    // queueing the rest: the busy tab's four wait behind the other tab's one.
    for (std::size_t i = 0; i < 5; ++i)
        pool.Submit(0, Request(EngineRequestKind::Size, photo), results.For(i));
    pool.Submit(1, Request(EngineRequestKind::Size, photo), results.For(5));
    ASSERT_TRUE(results.WaitFor(6));
    // Plain first come, first served would give 0 to 5 in sequence. Request 5 of tab 1 must
    // overtake 1 to 4 of tab 0, which keep their own order.
    EXPECT_EQ(results.Order(), (std::vector<std::size_t>{0, 5, 1, 2, 3, 4}));
    // The fixture's size, which shows that the overtaking request also got its own answer.
    EXPECT_EQ(results.At(5).answer.width, 64);
    EXPECT_EQ(results.At(5).answer.height, 48);
}

TEST(EnginePool, TheEngineRefusesNetworkSocketsAndNewProcessesAndTestRequestsNeedTheirVariable)
{
    {
        // Started before the variable is set, and ended with this block, so that none of its
        // engines can take the later requests.
        EnginePool ordinary(PoolOptions(1));
        Results results;
        ordinary.Submit(0, Request(EngineRequestKind::TestCrash), results.For(0));
        ASSERT_TRUE(results.WaitFor(1));
        // Answered, not Crashed: the engine survives a request it does not know and says so in the
        // error text.
        EXPECT_EQ(results.At(0).outcome, EngineOutcome::Answered) << "an ordinary engine ignores test requests";
        EXPECT_EQ(results.At(0).answer.errorText, "unknown engine request");
    }
    TestRequestsAllowed allowed;
    // A new pool is needed because a running engine does not see variables set after its start.
    EnginePool pool(PoolOptions(1));
    Results results;
    pool.Submit(0, Request(EngineRequestKind::TestProbeSandbox), results.For(0));
    ASSERT_TRUE(results.WaitFor(1));
    EXPECT_TRUE(results.At(0).answer.succeeded);
    // The probe succeeds and uses the error text as its report. Socket creation fails with EACCES
    // and fork with EPERM, so the two refusals can be told apart.
    EXPECT_EQ(results.At(0).answer.errorText, "socket: Permission denied; fork: Operation not permitted");
}

// A missing program is known at once; one that cannot set itself up only
// when its engine, started ahead, ends without answering.
TEST(EnginePool, WithoutAWorkingEngineProgramTheWorkerConvertsInProcessAndLogsItOnce)
{
    // Both cases must end alike, with converted files and one log line; they differ in when the
    // pool learns of the problem and in the reason logged.
    const struct {
        const char* name;
        const char* script;  // nullptr: no program at all
        const char* reason;
    } cases[] = {
        {"missing", nullptr, "is missing or not executable"},
        {"ends at once", "#!/bin/sh\nexit 1\n", "it ended before its first answer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir logFolder, inputs, outputs, programFolder;
        // Each case logs into a fresh folder, so the count of lines below is not disturbed by the
        // case before.
        CLog::Instance().Init(logFolder.path().c_str(), "pool.log");
        EnginePoolOptions options = PoolOptions();
        options.program = (programFolder / "pictavo-engine").string();
        if (c.script) {
            WriteTextFile(options.program, c.script);
            // The script needs its execute permission; without it this case would be the same as
            // the missing program.
            fs::permissions(options.program, fs::perms::owner_all);
        }
        EnginePool pool(options);
        // The script exists and can be executed, so the pool still counts as available until an
        // engine has actually failed.
        EXPECT_EQ(pool.IsAvailable(), c.script != nullptr);

        // Pool and collector are declared before the worker, which uses both and is therefore
        // destroyed first.
        RecordCollector records;
        ConversionWorker worker(TabKind::Normal, records.Sink(), &pool);
        ASSERT_TRUE(worker.Launch());
        worker.StartEnginesAhead();
        worker.StartConversion(
            MakeItems(inputs.path(), TabKind::Normal,
                      {{"quadrants.png", "a.png", OutputFormat::Jpeg}, {"quadrants.jpg", "b.jpg", OutputFormat::Bmp}}),
            AnsiToWide(outputs.path().string()));
        ASSERT_TRUE(records.WaitFor(2));
        ExpectOneRecordEachAndOneLastFlag(records.Records(), 2);
        EXPECT_EQ(ListFolder(outputs.path()), "a.jpg b.bmp");
        // By now the script has failed too, so both cases must report the pool as unavailable.
        EXPECT_FALSE(pool.IsAvailable());
        // Lines may still be on their way to the file; reading it earlier could miss them.
        ASSERT_TRUE(CLog::Instance().WaitIdle(10s));
        const std::string log = ReadTextFile(logFolder / "pool.log");
        const std::string line = "pictavo-engine cannot be started";
        ASSERT_NE(log.find(line), std::string::npos) << log;
        // First and last occurrence at the same place means exactly one. Two items are converted,
        // so a message per item would be caught.
        EXPECT_EQ(log.find(line), log.rfind(line)) << "said more than once:\n" << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    }
}

}  // namespace
