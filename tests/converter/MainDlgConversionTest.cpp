/*
 * Runs real conversions through the main window. Copies of fixture images are added to a tab, a
 * run is started, and the rows, the item data and the output folder are checked once the tab is
 * idle again. CopyInputs supplies the files and ExpectRow checks a finished row against the same
 * Input entry, so the order of inputs has to match the order of rows. The two cancel tests use
 * HeldInput to stop a worker at a known item, which makes the moment of cancelling certain.
 */
#include "MainWindowFixture.h"

#include "CPixelImage.h"
#include "EngineFixtures.h"
#include "HeldInput.h"
#include "InputSimulation.h"
#include "MessagePump.h"
#include "controls/CLabelUI.h"
#include "controls/CProgressUI.h"

#include <fstream>
#include <set>

using namespace duikit;

namespace {

// Returns the first four bytes, or an empty string if the file is missing or shorter, so a missing
// output fails the comparison with a signature.
std::string Signature(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string bytes(4, '\0');
    // A short read sets the fail state, and a failed open has set it already, so the one test of
    // the stream below covers both.
    in.read(bytes.data(), 4);
    return in ? bytes : std::string();
}

const std::string kPng = "\x89PNG";

// The copy's name is separate from the fixture's, so spaces, upper-case endings and non-ASCII
// names can be tried on the same image.
struct Input {
    const char* fixture;
    const char* name;
    const char* output;  // expected file name in the output folder, or null for a failure
};

class MainDlgConversionTest : public MainWindowTest {
protected:
    // Paths come back in the order of the inputs; in a tab that was empty, row i then belongs to
    // inputs[i].
    std::vector<std::wstring> CopyInputs(const std::vector<Input>& inputs)
    {
        std::vector<std::wstring> paths;
        for (const auto& input : inputs)
            paths.push_back(Wide(CopyFixture(input.fixture, Inputs(), input.name)));
        return paths;
    }
    // Compares a finished row in both places it lives, the tab's item and the controls on screen.
    // It looks for the source directly in Inputs(), so it does not fit files copied into
    // subfolders.
    void ExpectRow(TabKind tab, int index, const Input& input)
    {
        SCOPED_TRACE(input.name);
        // The index is not range-checked, so the row must exist before this is called.
        const ConversionItem& item = *Tab(tab).GetItems()[static_cast<size_t>(index)];
        auto* progress = static_cast<CProgressUI*>(RowPart(tab, index, L"progress"));
        auto* error = static_cast<CLabelUI*>(RowPart(tab, index, L"error_info"));
        // A failed item ends at 100 as well; progress says that the item is done, and the state
        // says how it went.
        EXPECT_EQ(item.progress, 100);
        const std::wstring path = Wide(Inputs() / input.name);
        // On failure the tip gains a second line saying the picture is damaged or incomplete,
        // while the visible file name stays the bare path.
        const std::wstring tip = input.output ? path : path + L"\n图片已损坏或不完整。";
        EXPECT_EQ(RowPart(tab, index, L"file_name")->GetText(), path);
        EXPECT_EQ(RowPart(tab, index, L"file_name")->GetToolTip(), tip);
        if (input.output) {
            EXPECT_EQ(item.state, ItemState::Converted);
            EXPECT_EQ(item.outputPath, Wide(output / input.output));
            EXPECT_TRUE(progress->IsVisible());
            EXPECT_EQ(progress->GetValue(), 100);
            EXPECT_EQ(RowPart(tab, index, L"progress_value")->GetText(), L"100%");
            EXPECT_FALSE(error->IsVisible());
        } else {
            EXPECT_EQ(item.state, ItemState::Failed);
            EXPECT_FALSE(progress->IsVisible());
            EXPECT_TRUE(error->IsVisible());
            EXPECT_EQ(error->GetText(), L"转换失败");
            // The mask drops the top byte, so only the three colour bytes are compared.
            EXPECT_EQ(error->GetTextColor() & 0xFFFFFF, 0xF05A5Au) << "failures are shown in red";
        }
    }
};

// Takes each tab through the whole route by clicks: page, output format, add button, start button.
// The truncated file shares a run with good ones, so the test also shows that one failure leaves
// the other rows converted.
TEST_F(MainDlgConversionTest, StartConvertsEveryRowIntoTheOutputFolder)
{
    const struct {
        const wchar_t* page;
        TabKind tab;
        const wchar_t* option;
        std::string signature;
        std::vector<Input> inputs;
    } cases[] = {
        {L"op_normal",
         TabKind::Normal,
         L"nc_radio_jpg",
         "\xFF\xD8\xFF",
         {{"quadrants.jpg", "Sommer Foto.JPG", "Sommer Foto.jpg"},
          {"quadrants.png", "照片 一.png", "照片 一.jpg"},
          {"quadrants-two-frames.psd", "Layers.PSD", "Layers.jpg"},
          {"truncated.png", "Kaputt.png", nullptr}}},
        {L"op_heic", TabKind::Heic, L"hc_radio_png", kPng, {{"quadrants.heic", "IMG 7.HEIC", "IMG 7.png"}}},
        {L"op_compress",
         TabKind::Compress,
         L"cc_radio_bmp",
         "BM",
         {{"quadrants.bmp", "Scan Copy.BMP", "Scan Copy.bmp"}, {"quadrants.jpg", "klein.jpeg", "klein.bmp"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.page)));
        ASSERT_TRUE(SimulateClickOn(hwnd, c.page));
        ASSERT_TRUE(SimulateClickOn(hwnd, c.option));
        // The answer has to be in place before the click, because the item count is checked
        // straight after it.
        AnswerOpenDialogWith(CopyInputs(c.inputs));
        ASSERT_TRUE(SimulateClickOn(hwnd, std::wstring(RulesOf(c.tab).prefix) + L"btn_add_file"));
        // Stops here on a wrong count, which keeps the row indices below in range.
        ASSERT_EQ(Tab(c.tab).GetItems().size(), c.inputs.size());
        ASSERT_TRUE(SimulateClickOn(hwnd, std::wstring(RulesOf(c.tab).prefix) + L"btn_start_conv"));
        ASSERT_TRUE(WaitUntilIdle(c.tab)) << "the run did not end within " << kDeadlineMs << " ms";
        for (size_t i = 0; i < c.inputs.size(); ++i) {
            ExpectRow(c.tab, static_cast<int>(i), c.inputs[i]);
            if (c.inputs[i].output) {
                // Signatures differ in length, so the four bytes read are cut to the expected one:
                // for "BM" only two are compared.
                EXPECT_EQ(Signature(output / c.inputs[i].output).substr(0, c.signature.size()), c.signature);
            }
        }
    }
}

// Checks the size and that something was painted, then saves the pictures for viewing; they are
// not compared with a reference.
TEST_F(MainDlgConversionTest, TheWindowWithConvertedAndFailedRowsRendersAsItsPicture)
{
    const std::vector<Input> inputs = {{"quadrants.jpg", "Sommerfest 2024.JPG", "Sommerfest 2024.png"},
                                       {"quadrants.png", "家庭照片.png", "家庭照片.png"},
                                       {"quadrants-two-frames.psd", "Poster Entwurf.psd", "Poster Entwurf.png"},
                                       {"quadrants.bmp", "scan_0042.bmp", "scan_0042.png"},
                                       {"truncated.png", "beschaedigt.png", nullptr}};
    Tab(TabKind::Normal).AddFiles(CopyInputs(inputs));
    ASSERT_TRUE(SimulateClickOn(hwnd, L"nc_btn_start_conv"));
    ASSERT_TRUE(WaitUntilIdle(TabKind::Normal));
    // Messages still queued after the run are handled first, so the capture shows the settled
    // window.
    PumpPendingMessages();

    const CPixelImage picture = CPixelImage::FromWindow(hwnd);
    ASSERT_EQ(picture.width, 1000);
    ASSERT_EQ(picture.height, 640);
    // The set keeps each colour once: a window filled with one flat colour would give 1, and at
    // least 51 are needed to pass.
    std::set<std::uint32_t> colours(picture.pixels.begin(), picture.pixels.end());
    EXPECT_GT(colours.size(), 50u) << "the window painted next to nothing";
    std::filesystem::create_directories(PICTAVO_ARTIFACT_DIR);
    EXPECT_TRUE(picture.SavePng(PICTAVO_ARTIFACT_DIR "/main-window-rows.png"));

    // The compression tab's rows carry the settings button as well.
    ASSERT_TRUE(SimulateClickOn(hwnd, L"op_compress"));
    // This row is captured without a run, so the second picture shows a row that is still waiting.
    Tab(TabKind::Compress).AddFiles(CopyInputs({{"quadrants.png", "Banner.png", "Banner.png"}}));
    PumpPendingMessages();
    EXPECT_TRUE(RowPart(TabKind::Compress, 0, L"op_setting")->IsVisible());
    EXPECT_TRUE(CPixelImage::FromWindow(hwnd).SavePng(PICTAVO_ARTIFACT_DIR "/compression-tab-rows.png"));
}

TEST_F(MainDlgConversionTest, CancelEndsTheRunAtOnceAndAStartRunsEverythingAgain)
{
    CConversionTab& tab = Tab(TabKind::Normal);
    // Once released, the file delivers the content of quadrants.png, so the second run can convert
    // it like the others.
    HeldInput held(Inputs() / "held.png", ReadTextFile(FixturePath("quadrants.png")));
    const std::vector<Input> rest = {{"quadrants.png", "a.png", "a.png"}, {"quadrants.jpg", "b.jpg", "b.png"}};
    // The held file goes in first and becomes row 0, so a.png and b.jpg are still waiting when the
    // run is cancelled.
    std::vector<std::wstring> paths = {Wide(held.path())};
    for (const auto& path : CopyInputs(rest))
        paths.push_back(path);
    tab.AddFiles(paths);
    ASSERT_TRUE(SimulateClickOn(hwnd, L"nc_btn_start_conv"));
    // Cancelling earlier could hit a worker that has not taken the item yet, which would be a
    // different case.
    ASSERT_TRUE(held.WaitUntilHeld()) << "the worker never reached the first item";
    ASSERT_TRUE(SimulateClickOn(hwnd, L"nc_btn_cancel_conv"));
    // The worker is still held here, so an idle tab shows that cancelling does not wait for it.
    EXPECT_FALSE(tab.IsBusy());
    EXPECT_TRUE(Control(L"nc_btn_start_conv")->IsVisible());
    EXPECT_FALSE(Control(L"nc_btn_cancel_conv")->IsVisible());
    ASSERT_TRUE(held.Release());

    // The held item was taken but cancelled before it reached an engine: the
    // second run, not the first, writes held.png.
    ASSERT_TRUE(SimulateClickOn(hwnd, L"nc_btn_start_conv"));
    ASSERT_TRUE(WaitUntilIdle(TabKind::Normal));
    ExpectRow(TabKind::Normal, 0, {"quadrants.png", "held.png", "held.png"});
    for (size_t i = 0; i < rest.size(); ++i)
        ExpectRow(TabKind::Normal, static_cast<int>(i + 1), rest[i]);
    // Taken names are numbered, so a file left by the cancelled run would show up here as an extra
    // entry such as "held (1).png".
    EXPECT_EQ(ListFolder(output), "a.png b.png held.png") << "the cancelled run wrote nothing";
}

// Two runs overlap here: the second is started while the first still holds the only item.
TEST_F(MainDlgConversionTest, ARunCancelledDuringItsLastItemAndStartedAgainStaysBusyUntilTheNewRunEnds)
{
    CConversionTab& tab = Tab(TabKind::Normal);
    // Held twice: in the first run, and again in the second, by which time the
    // first run has dropped the item it held.
    HeldInput held(Inputs() / "held.png", ReadTextFile(FixturePath("quadrants.png")), 2);
    tab.AddFiles({Wide(held.path())});
    ASSERT_TRUE(SimulateClickOn(hwnd, L"nc_btn_start_conv"));
    ASSERT_TRUE(held.WaitUntilHeld()) << "the worker never reached the item";
    ASSERT_TRUE(SimulateClickOn(hwnd, L"nc_btn_cancel_conv"));
    ASSERT_TRUE(SimulateClickOn(hwnd, L"nc_btn_start_conv"));
    ASSERT_TRUE(held.Release());
    // The first release frees the old run; this wait ends when the new run has reached the same
    // file.
    ASSERT_TRUE(held.WaitUntilHeld()) << "the second run never reached the item";
    // Records left by the first run are handled now; otherwise the tab might look busy only
    // because they were still queued.
    PumpPendingMessages();
    EXPECT_TRUE(tab.IsBusy()) << "the first run's last record ended the second run";
    EXPECT_TRUE(Control(L"nc_btn_cancel_conv")->IsVisible());
    // Still 0, so the cancelled run's record has not been credited to the new run's row.
    EXPECT_EQ(tab.GetItems()[0]->progress, 0);

    ASSERT_TRUE(held.Release());
    ASSERT_TRUE(WaitUntilIdle(TabKind::Normal));
    EXPECT_EQ(tab.GetItems()[0]->progress, 100);
    EXPECT_EQ(ListFolder(output), "held.png") << "the cancelled run wrote nothing";
}

// All three sources would become IMG_1.png, a name already taken in the output folder, so they
// have to share out the numbers 1 to 3.
TEST_F(MainDlgConversionTest, RowsOfTheSameNameGetOutputsOfTheirOwnAndAnExistingFileStays)
{
    std::filesystem::create_directories(Inputs() / "a");
    std::filesystem::create_directories(Inputs() / "b");
    const std::filesystem::path first = CopyFixture("quadrants.jpg", Inputs() / "a", "IMG_1.jpg");
    // PNG data under a .jpg name, which is expected to convert all the same.
    const std::filesystem::path second = CopyFixture("quadrants.png", Inputs() / "b", "IMG_1.jpg");
    const std::filesystem::path phone = CopyFixture("quadrants.heic", Inputs(), "IMG_1.heic");
    WriteTextFile(output / "IMG_1.png", "kept as it was");

    ASSERT_TRUE(SimulateClickOn(hwnd, L"nc_radio_png"));
    Tab(TabKind::Normal).AddFiles({Wide(first), Wide(second)});
    Tab(TabKind::Normal).StartConversion();
    // The HEIC run starts only after this one has ended, which fixes its number at 3.
    ASSERT_TRUE(WaitUntilIdle(TabKind::Normal));
    ASSERT_TRUE(SimulateClickOn(hwnd, L"op_heic"));
    ASSERT_TRUE(SimulateClickOn(hwnd, L"hc_radio_png"));
    Tab(TabKind::Heic).AddFiles({Wide(phone)});
    Tab(TabKind::Heic).StartConversion();
    ASSERT_TRUE(WaitUntilIdle(TabKind::Heic));

    EXPECT_EQ(ReadTextFile(output / "IMG_1.png"), "kept as it was");
    EXPECT_EQ(ListFolder(output), "IMG_1 (1).png IMG_1 (2).png IMG_1 (3).png IMG_1.png");
    // The two rows convert at the same time; which claims "(1)" is open.
    std::set<std::wstring> normalOutputs;
    for (const auto& item : Tab(TabKind::Normal).GetItems())
        normalOutputs.insert(item->outputPath);
    EXPECT_EQ(normalOutputs, (std::set<std::wstring>{Wide(output / "IMG_1 (1).png"), Wide(output / "IMG_1 (2).png")}));
    EXPECT_EQ(Tab(TabKind::Heic).GetItems()[0]->outputPath, Wide(output / "IMG_1 (3).png"));
    // A name derived from the source would lead to IMG_1.png, the file that was there before; the
    // button has to use the item's stored output path.
    Tab(TabKind::Heic).OnRowButton(RowPart(TabKind::Heic, 0, L"op_scan"));
    EXPECT_EQ(opened, std::vector<std::wstring>{Wide(output / "IMG_1 (3).png")}) << "the eye opens the real output";
}

TEST_F(MainDlgConversionTest, StartOnAnEmptyTabOnlyAsksForFiles)
{
    ASSERT_TRUE(SimulateClickOn(hwnd, L"nc_btn_start_conv"));
    // Comparing the whole list also proves that exactly one toast is open.
    EXPECT_EQ(OpenToastTexts(), std::vector<std::wstring>{L"请先添加文件..."});
    EXPECT_FALSE(Tab(TabKind::Normal).IsBusy());
    EXPECT_TRUE(Control(L"nc_btn_start_conv")->IsVisible());
}

// Before a run both buttons do nothing; afterwards op_folder opens the output folder and op_scan
// the converted file.
TEST_F(MainDlgConversionTest, RowButtonsOpenTheOutputOnceARunHasReportedIt)
{
    CConversionTab& tab = Tab(TabKind::Normal);
    tab.AddFiles(CopyInputs({{"quadrants.png", "Bild.png", "Bild.png"}}));
    tab.OnRowButton(RowPart(TabKind::Normal, 0, L"op_folder"));
    tab.OnRowButton(RowPart(TabKind::Normal, 0, L"op_scan"));
    EXPECT_TRUE(opened.empty()) << "nothing to open before the first run";
    tab.StartConversion();
    ASSERT_TRUE(WaitUntilIdle(TabKind::Normal));
    tab.OnRowButton(RowPart(TabKind::Normal, 0, L"op_folder"));
    tab.OnRowButton(RowPart(TabKind::Normal, 0, L"op_scan"));
    EXPECT_EQ(opened, (std::vector<std::wstring>{Wide(output), Wide(output / "Bild.png")}));
}

}  // namespace
