/*
 * Tests the settings dialog through simulated mouse and keyboard input, comparing the sizes, scale
 * and rates it displays. Most tests use OpenDialog, which creates the window without its modal
 * loop, acts on it and reads a Shown snapshot back. RunModal instead calls EditSettings and works
 * the dialog from a timer, which is how the tests see what OK and closing hand back to the caller.
 * Images are generated or copied into a temporary folder, because the dialog takes its source size
 * from a real file.
 */
#include "CSettingDlg.h"
#include "ProbeWindow.h"

#include "CWndShadow.h"
#include "ConversionEngine.h"
#include "DecodedImage.h"
#include "EngineFixtures.h"
#include "InputSimulation.h"
#include "TempDir.h"
#include "controls/CSliderUI.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace duikit;

namespace {

constexpr int kDeadlineMs = 10000;
// The sliders span x 105..205 with a 10-pixel thumb: value v sits at 110 + 0.9 v.
constexpr long kSliderValue50X = 155;
// Lies left of x 110, where value 0 sits, so a drag to this point asks for less than the sliders'
// minimums.
constexpr long kSliderStartX = 106;
constexpr long kResizeSliderY = 97;
constexpr long kQualitySliderY = 127;

// What the dialog shows: both sizes, the scale slider and both rates.
struct Shown {
    std::wstring width, height;
    int slider = 0;
    std::wstring rate, qualityRate;
    // The defaulted comparison covers all five fields, so one EXPECT_EQ checks the whole display
    // at once.
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Shown& s)
{
    // Cuts each wide character down to one char, which is enough for the digits and percent signs
    // expected here.
    const auto narrow = [](const std::wstring& w) { return std::string(w.begin(), w.end()); };
    return os << narrow(s.width) << " x " << narrow(s.height) << ", slider " << s.slider << ", " << narrow(s.rate)
              << ", quality " << narrow(s.qualityRate);
}

class SettingDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CWndShadow::Initialize(nullptr);
        CWinBaseEx::SetProgram(SkinProgram::Pictavo);
    }

    // A real image of the given size, written by ImageMagick's own program
    // (outside the converter's policy, which refuses drawn images).
    std::wstring MakeImage(int width, int height)
    {
        // The name comes from the size alone, so a second image of the same size replaces the
        // first one in the folder.
        const std::filesystem::path file =
            dir / ("image_" + std::to_string(width) + "x" + std::to_string(height) + ".png");
        // The quotes keep a path with spaces in one piece. The # needs none, because the shell
        // starts a comment only where # begins a word.
        const std::string command = "env -u MAGICK_CONFIGURE_PATH convert -size " + std::to_string(width) + "x" +
                                    std::to_string(height) + " xc:#336699 '" + file.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return file.wstring();
    }
    // A file whose size cannot be read.
    std::wstring MakeUnreadable()
    {
        WriteTextFile(dir / "not-an-image.png", "this is text, not a picture");
        return (dir / "not-an-image.png").wstring();
    }
    // Leaves scale and quality at the item's defaults, which the tests see as 100% and 80%.
    static ConversionItem ItemFor(const std::wstring& path)
    {
        ConversionItem item;
        item.inputPath = path;
        item.tab = TabKind::Compress;
        return item;
    }

    TempDir dir;
};

// The dialog open on an item, without its modal loop, driven as a user would.
class OpenDialog {
public:
    explicit OpenDialog(const ConversionItem& item) : dialog(item)
    {
        hwnd = dialog.Create(nullptr, L"设置", 0x96C80000, 0x40000);
    }
    ~OpenDialog() { DestroyWindow(hwnd); }

    std::wstring Text(const wchar_t* name) { return Find(name)->GetText(); }
    CControlUI* Find(const wchar_t* name) { return dialog.GetPaintManager().FindControl(name); }
    CSliderUI* Slider(const wchar_t* name) { return static_cast<CSliderUI*>(Find(name)); }
    Shown State()
    {
        return Shown{Text(L"width_edit"), Text(L"height_edit"), Slider(L"slider_resize")->GetValue(),
                     Text(L"resize_rate"), Text(L"quality_rate")};
    }
    // Clicks into the field, types over its text and leaves it.
    void Type(const wchar_t* field, const std::wstring& text)
    {
        SimulateClickOn(hwnd, field);  // selects the whole text
        // An empty text cannot be typed, so Backspace removes the selection that the click made.
        if (text.empty())
            SimulateKey(hwnd, VK_BACK);
        else
            SimulateText(hwnd, text);
        SimulateClickOn(hwnd, L"labelTitle");
    }
    void DragSlider(long y, long fromX, long toX)
    {
        SimulateMouse(hwnd, WM_LBUTTONDOWN, POINT{fromX, y});
        SimulateMouse(hwnd, WM_MOUSEMOVE, POINT{toX, y});
        SimulateMouse(hwnd, WM_LBUTTONUP, POINT{toX, y});
    }

    CSettingDlg dialog;
    HWND hwnd = nullptr;
};

// The item's percentage sets the displayed size: 35% of 1000 x 800 gives 350 x 280.
TEST_F(SettingDlgTest, OpensWithTheImageSizeAtTheItemsSettings)
{
    const std::wstring image = MakeImage(1000, 800);
    const struct {
        int resize, quality;
        Shown shown;
    } cases[] = {
        {100, 80, {L"1000", L"800", 100, L"100%", L"80%"}},
        {35, 60, {L"350", L"280", 35, L"35%", L"60%"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.resize << "% at quality " << c.quality);
        ConversionItem item = ItemFor(image);
        item.resizePercent = c.resize;
        item.quality = c.quality;
        OpenDialog open(item);
        ASSERT_NE(open.hwnd, nullptr) << "the converter skin has no SettingDlg.xml";
        EXPECT_EQ(open.dialog.GetSourceWidth(), 1000);
        EXPECT_EQ(open.dialog.GetSourceHeight(), 800);
        EXPECT_EQ(open.State(), c.shown);
        EXPECT_EQ(open.Slider(L"slider_quality")->GetValue(), c.quality);
    }
}

// A typed side becomes a whole percentage, and the other side follows. A height of 400 out of 800
// is 50%, so the width becomes 500. Values under a tenth are raised, so 50 turns into 100 x 80,
// and an empty field ends up there too; values beyond the image, even one too large for 32 bits,
// end at 100%. For the 15 x 12 image a tenth in whole pixels is 1, so 1 stands: 1/15 is 6% rounded
// down, and the height of less than one pixel shows as 0.
TEST_F(SettingDlgTest, TypedSizesAreClampedAndMoveTheSlider)
{
    const struct {
        const char* what;
        int width, height;
        const wchar_t* field;
        const wchar_t* typed;
        Shown shown;
    } cases[] = {
        {"a width", 1000, 800, L"width_edit", L"300", {L"300", L"240", 30, L"30%", L"80%"}},
        {"a height", 1000, 800, L"height_edit", L"400", {L"500", L"400", 50, L"50%", L"80%"}},
        {"below a tenth", 1000, 800, L"width_edit", L"50", {L"100", L"80", 10, L"10%", L"80%"}},
        {"beyond the image", 1000, 800, L"width_edit", L"5000", {L"1000", L"800", 100, L"100%", L"80%"}},
        {"a huge number", 1000, 800, L"height_edit", L"99999999999", {L"1000", L"800", 100, L"100%", L"80%"}},
        {"nothing", 1000, 800, L"width_edit", L"", {L"100", L"80", 10, L"10%", L"80%"}},
        {"a narrow image", 15, 12, L"width_edit", L"1", {L"1", L"0", 6, L"6%", L"80%"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenDialog open(ItemFor(MakeImage(c.width, c.height)));
        ASSERT_NE(open.hwnd, nullptr);
        open.Type(c.field, c.typed);
        EXPECT_EQ(open.State(), c.shown);
        EXPECT_EQ(open.dialog.GetItem().resizePercent, 100) << "typing moves only the slider";
    }
}

// The dialog and the engine have to agree on which side is the width. Typing 24 for the upright
// width of 48 gives 50%, and compressing with that slider value must then write 24 x 32 and not 32
// x 24.
TEST_F(SettingDlgTest, APhotoStoredSidewaysShowsAndGetsItsUprightSize)
{
    // Stored 64 x 48 with EXIF orientation 6: upright it is 48 x 64.
    const std::filesystem::path photo = CopyFixture("exif-rotated-90.jpg", dir.path(), "portrait.jpg");
    OpenDialog open(ItemFor(photo.wstring()));
    ASSERT_NE(open.hwnd, nullptr);
    EXPECT_EQ(open.State(), (Shown{L"48", L"64", 100, L"100%", L"80%"}));
    open.Type(L"width_edit", L"24");
    EXPECT_EQ(open.State(), (Shown{L"24", L"32", 50, L"50%", L"80%"}));

    const std::filesystem::path output = dir / "portrait-small.jpg";
    std::string error;
    ASSERT_TRUE(CompressImage(photo.string(), output.string(), OutputFormat::Jpeg,
                              open.Slider(L"slider_resize")->GetValue(), 80, error))
        << error;
    DecodedImage written(output);
    EXPECT_EQ(written.Width(), 24u);
    EXPECT_EQ(written.Height(), 32u);
}

// The size is shown as 0 x 0, so there is nothing to take a percentage of: typed text is dropped
// and the scale of 70% stays. Dragging sets the percentage directly and needs no size.
TEST_F(SettingDlgTest, WithAnUnknownSizeTypingLeavesTheSliderAlone)
{
    ConversionItem item = ItemFor(MakeUnreadable());
    item.resizePercent = 70;
    OpenDialog open(item);
    ASSERT_NE(open.hwnd, nullptr) << "an unreadable image still opens the dialog";
    EXPECT_EQ(open.State(), (Shown{L"0", L"0", 70, L"70%", L"80%"}));
    for (const wchar_t* field : {L"width_edit", L"height_edit"}) {
        open.Type(field, L"300");
        EXPECT_EQ(open.State(), (Shown{L"0", L"0", 70, L"70%", L"80%"}));
    }
    open.DragSlider(kResizeSliderY, kSliderStartX, kSliderValue50X);
    EXPECT_EQ(open.State(), (Shown{L"0", L"0", 50, L"50%", L"80%"})) << "the slider still works";
}

TEST_F(SettingDlgTest, SlidersFollowTheUserAndStopAtTheirMinimums)
{
    OpenDialog open(ItemFor(MakeImage(1000, 800)));
    ASSERT_NE(open.hwnd, nullptr);
    // The drag starts at x 200, where the thumb stands at 100%, since 110 + 0.9 * 100 is 200.
    open.DragSlider(kResizeSliderY, 200, kSliderValue50X);
    EXPECT_EQ(open.State(), (Shown{L"500", L"400", 50, L"50%", L"80%"}));
    // Unlike typing, dragging the slider changes the item's percentage at once.
    EXPECT_EQ(open.dialog.GetItem().resizePercent, 50);

    open.DragSlider(kResizeSliderY, kSliderValue50X, kSliderStartX);
    EXPECT_EQ(open.State(), (Shown{L"100", L"80", 10, L"10%", L"80%"})) << "the scale snaps back to 10";

    // This press lands beside the thumb, which at quality 80 sits at x 182; the drag still carries
    // the value down to its minimum.
    open.DragSlider(kQualitySliderY, 150, kSliderStartX);
    EXPECT_EQ(open.Slider(L"slider_quality")->GetValue(), 5);
    EXPECT_EQ(open.Text(L"quality_rate"), L"5%") << "the quality cannot stay below 5";
}

// Runs EditSettings over an owner window and lets act drive the dialog once
// it shows; returns what EditSettings returned.
bool RunModal(ConversionItem& item, const std::function<void(HWND)>& act)
{
    ProbeWindow owner;
    const HWND ownerHwnd = owner.Create(nullptr, L"owner", WS_POPUP, 0, 0, 0, 400, 300);
    owner.onMessage = [&](UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_TIMER)
            return std::nullopt;
        const std::vector<HWND> owned = GetOwnedWindows(ownerHwnd);
        // The timer can fire before the dialog exists; the tick is then used up and the next one
        // looks again.
        if (owned.empty())
            return 0;
        // Stopped before act runs, because the dialog's loop goes on dispatching messages and a
        // further tick could start act a second time.
        KillTimer(ownerHwnd, 1);
        act(owned.front());
        return 0;
    };
    SetTimer(ownerHwnd, 1, 20);
    // Does not return until the dialog is closed, so the timer has to be set beforehand; its ticks
    // are dispatched by the dialog's own loop.
    const bool ok = CSettingDlg::EditSettings(ownerHwnd, item);
    DestroyWindow(ownerHwnd);
    return ok;
}

TEST_F(SettingDlgTest, OkHandsTheChosenSettingsBackAndCloseKeepsTheOldOnes)
{
    const std::wstring narrow = MakeImage(15, 12);
    ConversionItem item = ItemFor(narrow);
    const bool ok = RunModal(item, [](HWND dialog) {
        SimulateClickOn(dialog, L"width_edit");
        SimulateText(dialog, L"1");
        SimulateClickOn(dialog, L"labelTitle");
        // The press and the release are at different points with no move between them, and the
        // expected quality of 50 belongs to the release point, x 155.
        SimulateMouse(dialog, WM_LBUTTONDOWN, POINT{150, kQualitySliderY});
        SimulateMouse(dialog, WM_LBUTTONUP, POINT{kSliderValue50X, kQualitySliderY});
        SimulateClickOn(dialog, L"btnOk");
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(item.resizePercent, 6) << "a typed size may go below the slider's own minimum";
    EXPECT_EQ(item.quality, 50);

    ConversionItem kept = ItemFor(MakeImage(1000, 800));
    kept.resizePercent = 40;
    kept.quality = 70;
    const bool closed = RunModal(kept, [](HWND dialog) {
        // Moves the scale from 40% to 100% before closing. Without a change in the dialog,
        // unchanged settings afterwards would prove nothing.
        SimulateMouse(dialog, WM_LBUTTONDOWN, POINT{200, kResizeSliderY});
        SimulateMouse(dialog, WM_LBUTTONUP, POINT{200, kResizeSliderY});
        SimulateClickOn(dialog, L"closeBtn");
    });
    EXPECT_FALSE(closed);
    EXPECT_EQ(kept.resizePercent, 40);
    EXPECT_EQ(kept.quality, 70);
}

}  // namespace
