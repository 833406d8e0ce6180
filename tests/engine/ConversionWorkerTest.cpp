/*
 * Drives the background workers that convert queued items, one worker per tab, and checks the
 * records they report. A worker is launched once, is then given batches of items with an output
 * folder, and passes a record for each finished item to the sink of a RecordCollector, on which
 * the test waits. Cancelling or raising the process-wide exit flag takes effect between items, so
 * these tests hold the worker at its first record to make the timing certain. Failed items also
 * leave a line in the shared log.
 */
#include "ConversionWorker.h"
#include "CLog.h"
#include "DecodedImage.h"
#include "EngineFixtures.h"
#include "RecordCollector.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// With no fixture the item is expected to fail, and outputName, format, width and height are then
// not looked at.
struct ItemCase {
    const char* fixture;  // nullptr: the file does not exist
    const char* name;
    const wchar_t* typeLabel;
    OutputFormat outputType;
    // What a successful item must have written, in the shared output folder.
    const char* outputName;
    const char* format;
    std::size_t width, height;
};

// The path is filled in whether or not a file was copied, so a missing file is discovered only
// when the worker reaches the item. The resize and quality values are set for all tabs, but the
// expected sizes show them at work only in compression: 64 x 48 becomes 32 x 24 there and stays as
// it is elsewhere.
ConversionItem MakeItem(const TempDir& inputs, TabKind tab, std::int32_t id, const ItemCase& c)
{
    if (c.fixture)
        CopyFixture(c.fixture, inputs.path(), c.name);
    ConversionItem item;
    item.id = id;
    item.inputPath = (inputs / c.name).wstring();
    item.typeLabel = c.typeLabel;
    item.outputType = c.outputType;
    item.tab = tab;
    item.resizePercent = 50;
    item.quality = 80;
    return item;
}

// The id is the item's place in the queue, which ExpectRecords relies on to check the order of the
// records.
std::vector<ConversionItem> MakeItems(const TempDir& inputs, TabKind tab, const std::vector<ItemCase>& cases)
{
    std::vector<ConversionItem> items;
    for (std::size_t i = 0; i < cases.size(); ++i)
        items.push_back(MakeItem(inputs, tab, static_cast<std::int32_t>(i), cases[i]));
    return items;
}

// One record per item in queue order, flagged last only at the end, and the
// outputs the engine wrote.
void ExpectRecords(RecordCollector& collector, TabKind tab, const std::vector<ItemCase>& cases,
                   const fs::path& outputFolder)
{
    // A failed ASSERT here leaves only this helper; the calling test goes on to its next check.
    ASSERT_TRUE(collector.WaitFor(cases.size())) << "the worker did not report every item within a minute";
    const std::vector<ConversionResult> records = collector.Records();
    ASSERT_EQ(records.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ItemCase& c = cases[i];
        const ConversionResult& record = records[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(record.id, static_cast<std::int32_t>(i));
        EXPECT_EQ(record.tab, tab);
        // With four items the flags are 0, 0, 0, 1. An item that fails still gets its record, so
        // the flag's place does not shift.
        EXPECT_EQ(record.last, i + 1 == cases.size() ? 1 : 0);
        EXPECT_EQ(fs::path(record.outputPath).parent_path(), outputFolder);
        // A failed item still names a path in the output folder, but no file may exist there.
        if (!c.fixture) {
            EXPECT_EQ(record.resultCode, -1);
            EXPECT_FALSE(record.errorText.empty());
            EXPECT_FALSE(fs::exists(record.outputPath));
            continue;
        }
        EXPECT_EQ(record.resultCode, 0) << fs::path(record.errorText).string();
        EXPECT_TRUE(record.errorText.empty());
        EXPECT_EQ(fs::path(record.outputPath), outputFolder / c.outputName);
        DecodedImage image(record.outputPath);
        EXPECT_EQ(image.Format(), c.format);
        EXPECT_EQ(image.Width(), c.width);
        EXPECT_EQ(image.Height(), c.height);
    }
}

TEST(ConversionWorker, ThreeTabsConvertAtTheSameTime)
{
    TempDir inputs;
    TempDir outputs;
    // The missing file stands third of four, so the item after it proves that one failure does not
    // end the batch.
    const std::vector<ItemCase> normal = {
        {"quadrants.jpg", "Holiday Photo.JPEG", L"jpeg", OutputFormat::Bmp, "Holiday Photo.bmp", "BMP", 64, 48},
        {"quadrants-two-frames.psd", "layers.psd", L"psd", OutputFormat::Png, "layers.png", "PNG", 64, 48},
        {nullptr, "vanished.png", L"png", OutputFormat::Jpeg, "", "", 0, 0},
        {"quadrants.bmp", "scan.bmp", L"bmp", OutputFormat::Jpeg, "scan.jpg", "JPEG", 64, 48},
    };
    const std::vector<ItemCase> heic = {
        {"quadrants.heic", "IMG_0001.HEIC", L"heic", OutputFormat::Jpeg, "IMG_0001.jpg", "JPEG", 64, 48},
        {"quadrants.heic", "IMG_0002.heic", L"heic", OutputFormat::Png, "IMG_0002.png", "PNG", 64, 48},
    };
    // The second item is stored as 64 x 48, turned upright to 48 x 64 and then halved to 24 x 32.
    const std::vector<ItemCase> compress = {
        {"quadrants.png", "small.png", L"png", OutputFormat::Bmp, "small.bmp", "BMP", 32, 24},
        {"exif-rotated-90.jpg", "rotated.jpg", L"jpg", OutputFormat::Jpeg, "rotated.jpg", "JPEG", 24, 32},
    };

    // Declared before the workers on purpose: locals are destroyed in reverse order, so the
    // collectors outlive the workers that report to them.
    RecordCollector normalRecords, heicRecords, compressRecords;
    ConversionWorker normalWorker(TabKind::Normal, normalRecords.Sink());
    ConversionWorker heicWorker(TabKind::Heic, heicRecords.Sink());
    ConversionWorker compressWorker(TabKind::Compress, compressRecords.Sink());
    ASSERT_TRUE(normalWorker.Launch());
    ASSERT_TRUE(heicWorker.Launch());
    ASSERT_TRUE(compressWorker.Launch());

    // All three batches are handed over before the first wait, so the workers can overlap. They
    // share one output folder, which is why the expected names must not clash.
    normalWorker.StartConversion(MakeItems(inputs, TabKind::Normal, normal), outputs.path().wstring());
    heicWorker.StartConversion(MakeItems(inputs, TabKind::Heic, heic), outputs.path().wstring());
    compressWorker.StartConversion(MakeItems(inputs, TabKind::Compress, compress), outputs.path().wstring());

    ExpectRecords(normalRecords, TabKind::Normal, normal, outputs.path());
    ExpectRecords(heicRecords, TabKind::Heic, heic, outputs.path());
    ExpectRecords(compressRecords, TabKind::Compress, compress, outputs.path());
    // The PSD gave its merged picture, not its magenta layer.
    ExpectQuadrants(DecodedImage(outputs / "layers.png"), kStoredQuadrants);
    // Eight items give seven files, since the vanished one leaves nothing behind.
    EXPECT_EQ(ListFolder(outputs.path()),
              "Holiday Photo.bmp IMG_0001.jpg IMG_0002.png layers.png rotated.jpg scan.jpg small.bmp");
}

TEST(ConversionWorker, CancelStopsAfterTheCurrentItemAndTheNextStartWorks)
{
    TempDir inputs;
    TempDir outputs;
    std::vector<ItemCase> firstRun;
    for (const char* name : {"a0.png", "a1.png", "a2.png", "a3.png"})
        firstRun.push_back({"quadrants.png", name, L"png", OutputFormat::Jpeg, "", "JPEG", 64, 48});

    RecordCollector records;
    // Keeps the worker waiting in the sink after its first record. Without this it could finish
    // more items before the cancel arrives, and the result would depend on timing.
    records.HoldAfterFirstRecord();
    ConversionWorker worker(TabKind::Normal, records.Sink());
    ASSERT_TRUE(worker.Launch());
    worker.StartConversion(MakeItems(inputs, TabKind::Normal, firstRun), outputs.path().wstring());

    ASSERT_TRUE(records.WaitFor(1)) << "the first item was not reported within a minute";
    // The cancel has to come before Release, while the worker cannot yet take the second item.
    worker.CancelConversion();
    records.Release();
    // That no further record comes can only be shown by waiting for a while, so a passing run
    // spends the full 1.5 seconds here.
    EXPECT_FALSE(records.WaitFor(2, 1500ms)) << "the worker went on after cancel";
    EXPECT_EQ(ListFolder(outputs.path()), "a0.jpg");

    const std::vector<ItemCase> secondRun = {
        {"quadrants.png", "b0.png", L"png", OutputFormat::Bmp, "b0.bmp", "BMP", 64, 48},
        {"quadrants.jpg", "b1.jpg", L"jpg", OutputFormat::Png, "b1.png", "PNG", 64, 48},
    };
    worker.StartConversion(MakeItems(inputs, TabKind::Normal, secondRun), outputs.path().wstring());
    // The collector still holds the record of the cancelled run, so one old and two new records
    // make three, and the second run starts at index 1.
    ASSERT_TRUE(records.WaitFor(3)) << "the start after cancel was not served within a minute";
    const std::vector<ConversionResult> all = records.Records();
    ASSERT_EQ(all.size(), 3u);
    // Four items were queued, so the first was not the last one. The cancelled batch therefore
    // never sends a record flagged last.
    EXPECT_EQ(all[0].last, 0);
    EXPECT_EQ(all[1].inputPath, (inputs / "b0.png").wstring());
    EXPECT_EQ(all[1].last, 0);
    EXPECT_EQ(all[2].inputPath, (inputs / "b1.jpg").wstring());
    EXPECT_EQ(all[2].last, 1);
    EXPECT_EQ(ListFolder(outputs.path()), "a0.jpg b0.bmp b1.png");
}

TEST(ConversionWorker, ExitFlagEndsTheWorkerAfterTheItemItHolds)
{
    TempDir inputs;
    TempDir outputs;
    std::vector<ItemCase> items;
    for (const char* name : {"a0.png", "a1.png", "a2.png"})
        items.push_back({"quadrants.png", name, L"png", OutputFormat::Jpeg, "", "JPEG", 64, 48});

    RecordCollector records;
    records.HoldAfterFirstRecord();
    ConversionWorker worker(TabKind::Normal, records.Sink());
    ASSERT_TRUE(worker.Launch());
    worker.StartConversion(MakeItems(inputs, TabKind::Normal, items), outputs.path().wstring());
    ASSERT_TRUE(records.WaitFor(1)) << "the first item was not reported within a minute";
    // Raised while the worker is still held, so it is already set when the worker looks for its
    // next item.
    g_ExitFlag = true;
    records.Release();
    EXPECT_FALSE(records.WaitFor(2, 1500ms)) << "the worker went on after the exit flag";
    // Must come before the flag is cleared. A worker that was still running could otherwise see
    // false and carry on with the queue.
    worker.Shutdown();
    g_ExitFlag = false;  // process-wide; the tests after this one start new workers
    EXPECT_EQ(ListFolder(outputs.path()), "a0.jpg");
}

TEST(ConversionWorker, FailuresAreLoggedWithTheirTabsFormat)
{
    TempDir logFolder;
    TempDir inputs;
    TempDir outputs;
    // Done before the first worker starts, so that the failures below land in this folder's file.
    CLog::Instance().Init(logFolder.path().c_str(), "engine.log");

    // The normal and HEIC tabs share one prefix, while compression has its own.
    const struct {
        TabKind tab;
        const char* name;
        const char* linePrefix;
    } cases[] = {
        {TabKind::Normal, "normal-missing.png", "[ERROR]Morphix file="},
        {TabKind::Heic, "heic-missing.heic", "[ERROR]Morphix file="},
        {TabKind::Compress, "compress-missing.jpg", "[ERROR]ImageCompress file="},
    };
    for (const auto& c : cases) {
        // The collector and worker live for one round only, with the collector again declared
        // first so that it is destroyed last.
        RecordCollector records;
        ConversionWorker worker(c.tab, records.Sink());
        ASSERT_TRUE(worker.Launch());
        const ItemCase missing{nullptr, c.name, L"png", OutputFormat::Jpeg, "", "", 0, 0};
        worker.StartConversion({MakeItem(inputs, c.tab, 0, missing)}, outputs.path().wstring());
        ASSERT_TRUE(records.WaitFor(1)) << c.name << " was not reported within a minute";
    }
    // The log is written in the background, so reading the file without this wait could miss the
    // latest lines.
    ASSERT_TRUE(CLog::Instance().WaitIdle(10s)) << "the log was not written within ten seconds";

    const std::string log = ReadTextFile(logFolder / "engine.log");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The match stops at the opening backtick, leaving the rest of the engine's message open.
        const std::string line = c.linePrefix + (inputs / c.name).string() + " error=unable to open `";
        EXPECT_NE(log.find(line), std::string::npos) << log;
    }
}

}  // namespace
