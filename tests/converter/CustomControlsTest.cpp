/*
 * Builds the converter's custom controls from small layout strings in a real window, drives them
 * with timer events and simulated mouse input, and checks them through their getters and through
 * pixels read back from the window. The fixture writes coloured pictures to a temporary skin
 * folder, so a pixel's colour tells which frame or which end of a picture is showing. Where a
 * control's own timer runs, a test first waits for it to act, then kills it and sends the ticks
 * itself, so that each step can be counted. KillTimer doubles as a probe: its result tells whether
 * the timer was running.
 */
#include "LayoutHost.h"
#include "ProbeWindow.h"

#include "CAccProgress.h"
#include "CAnimImg.h"
#include "CCircleImageUI.h"
#include "CLinkButton.h"
#include "CPixelImage.h"
#include "CRenderEngine.h"
#include "CScrollTextUI.h"
#include "FramePattern.h"
#include "InputSimulation.h"
#include "TempDir.h"
#include "WindowApi.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace duikit;

namespace {

constexpr int kDeadlineMs = 10000;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
// One colour per frame, so a screenshot tells which frame is shown.
constexpr std::uint32_t kFrameColours[] = {kRed, 0xFF00FF00u, kBlue, 0xFFFFFF00u, 0xFF00FFFFu};

// Makes the converter's controls for their tags, as the main window does.
class ConverterControls : public IDialogBuilderCallback {
public:
    // Returns a new object that the caller has to own; the tag test at the end keeps it in a
    // unique_ptr.
    CControlUI* CreateControl(std::wstring_view tag) override
    {
        if (tag == L"AnimImg")
            return new CAnimImg;
        if (tag == L"AccProgress")
            return new CAccProgress;
        if (tag == L"CircleImage")
            return new CCircleImageUI;
        if (tag == L"ScrollTextUI")
            return new CScrollTextUI;
        if (tag == L"LinkButton")
            return new CLinkButton;
        return nullptr;
    }
};

// Pixels are appended row by row from the top, which is why y is the outer loop. The assertion
// leaves only this helper, so a failed save marks the test as failed while the caller carries on.
void SavePixels(const std::filesystem::path& file, int width, int height, auto colourAt)
{
    CPixelImage image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels.push_back(colourAt(x, y));
    ASSERT_TRUE(image.SavePng(file.string()));
}

// Hands timer events straight to the control without a system timer, so the number of steps is
// exact and no message pumping is needed. It works whether or not the control's timer is running.
void Tick(CControlUI* control, UINT timerId, int times = 1)
{
    for (int i = 0; i < times; ++i) {
        TEventUI event;
        event.Type = UIEVENT_TIMER;
        event.wParam = timerId;
        control->Event(event);
    }
}

// A white window holding one control named "c", over a skin folder of
// coloured frames "frame1.png" .. "frame5.png" (20 x 20) and a bar "bar.png"
// (40 x 10, red left half, blue right half).
class ControlWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // File names count from 1 and colours from 0: frame1.png gets kFrameColours[0], so a
        // control showing frame index i paints kFrameColours[i].
        for (int i = 0; i < 5; ++i)
            SavePixels(dir / ("frame" + std::to_string(i + 1) + ".png"), 20, 20,
                       [&](int, int) { return kFrameColours[i]; });
        SavePixels(dir / "bar.png", 40, 10, [](int x, int) { return x < 20 ? kRed : kBlue; });
        // The resource location is static state shared by the whole process, so it is set afresh
        // for each test; the loading animation test below points it at another folder.
        CPaintManagerUI::ClearResourceZip();
        CPaintManagerUI::SetResourcePath(dir.path().wstring());
        // Has to be set before Open, because the custom tags are turned into controls while the
        // layout is being built.
        host.callback = &controls;
    }
    void TearDown() override
    {
        if (hwnd)
            DestroyWindow(hwnd);
    }
    // T and className must name the same class: the lookup by class name gives nullptr for a
    // control of another kind, which is what makes the static_cast valid. Layout is forced before
    // returning, so positions and text widths can be used at once.
    template <class T>
    T* Open(const std::wstring& control, const wchar_t* className)
    {
        hwnd = host.Open(L"<Window size=\"200,100\"><Container bkcolor=\"#FFFFFFFF\">" + control +
                             L"</Container></Window>",
                         200, 100);
        host.pm.UpdateLayout();
        CControlUI* found = host.Find(L"c");
        return found ? static_cast<T*>(found->GetInterface(className)) : nullptr;
    }
    std::uint32_t PixelAt(int x, int y) { return CPixelImage::FromWindow(hwnd).At(x, y); }

    // Members are destroyed in reverse order, so host goes before the controls callback it points
    // to, and the picture folder goes last.
    TempDir dir;
    ConverterControls controls;
    LayoutHost host;
    HWND hwnd = nullptr;
};

TEST(FramePatternTest, ExpandsOneIntegerConversionPerFrame)
{
    const struct {
        const wchar_t* attribute;
        std::vector<std::wstring> frames;
    } cases[] = {
        {L"ping_loading\\%d.png|3", {L"ping_loading\\1.png", L"ping_loading\\2.png", L"ping_loading\\3.png"}},
        {L"f%02d.png|2", {L"f01.png", L"f02.png"}},
        {L"f%-3d.png|1", {L"f1  .png"}},
        {L"100%%_%d|1", {L"100%_1"}},
        {L"%s%n%d%d|1", {L"%s%n1%d"}},  // only the first integer conversion; nothing else is read
        {L"plain.png|2", {L"plain.png", L"plain.png"}},
        {L"frame%d.png|0", {}},
        {L"frame%d.png|-4", {}},
        {L"frame%d.png", {}},  // no "|": the whole text is the count, which reads as 0
    };
    for (const auto& c : cases) {
        // Copying wchar_t to char one by one is enough here, since the patterns are plain ASCII.
        SCOPED_TRACE(testing::Message() << std::string(c.attribute, c.attribute + wcslen(c.attribute)));
        std::vector<std::wstring> frames;
        FramePattern::AppendFrames(c.attribute, frames);
        EXPECT_EQ(frames, c.frames);
    }
    std::vector<std::wstring> frames{L"kept"};
    // The result counts the frames added, 2, and not the size of the vector, which is 3 by then.
    EXPECT_EQ(FramePattern::AppendFrames(L"a%d|2", frames), 2);
    EXPECT_EQ(frames, (std::vector<std::wstring>{L"kept", L"a1", L"a2"})) << "frames are appended";
}

TEST_F(ControlWindowTest, AnimationHoldsEachFrameForItsTicksAndWrapsAround)
{
    auto* anim = Open<CAnimImg>(
        L"<AnimImg name=\"c\" float=\"true\" pos=\"0,0,20,20\" anim=\"frame%d.png|5\" speed=\"10\"/>", L"AnimImg");
    ASSERT_NE(anim, nullptr);
    ASSERT_EQ(anim->GetFrames().size(), 5u);
    EXPECT_EQ(PixelAt(10, 10), kFrameColours[0]);
    // With speed 10 a frame lasts ten ticks. Start is not called, so these hand-sent ticks are
    // what moves the animation.
    Tick(anim, CAnimImg::kAnimTimerId, 9);
    EXPECT_EQ(anim->GetFrameIndex(), 0) << "nine ticks of ten";
    Tick(anim, CAnimImg::kAnimTimerId);
    EXPECT_EQ(anim->GetFrameIndex(), 1);
    EXPECT_EQ(PixelAt(10, 10), kFrameColours[1]);
    // Thirty ticks are three frames, from index 1 to 4, the last of the five.
    Tick(anim, CAnimImg::kAnimTimerId, 30);
    EXPECT_EQ(anim->GetFrameIndex(), 4);
    Tick(anim, CAnimImg::kAnimTimerId, 10);
    EXPECT_EQ(anim->GetFrameIndex(), 0) << "after the last frame comes the first";
    Tick(anim, 12, 50);
    EXPECT_EQ(anim->GetFrameIndex(), 0) << "other timers are not the animation's";
}

TEST_F(ControlWindowTest, AnimationRunsOnItsTimerFromStartUntilTheTimerIsKilled)
{
    auto* anim = Open<CAnimImg>(
        L"<AnimImg name=\"c\" float=\"true\" pos=\"0,0,20,20\" anim=\"frame%d.png|5\" speed=\"1\"/>", L"AnimImg");
    ASSERT_NE(anim, nullptr);
    // The condition is never true, so this pumps messages for the whole 50 ms and gives a timer
    // that should not exist the chance to fire.
    PumpMessagesUntil([] { return false; }, 50);
    EXPECT_EQ(anim->GetFrameIndex(), 0) << "nothing moves before Start";

    anim->Start();
    PUMP_UNTIL(anim->GetFrameIndex() >= 2, kDeadlineMs, "the animation to advance");
    // The index changes before the window is repainted, so the picture is waited for separately.
    // Any colour but the first will do, as the animation keeps moving meanwhile.
    PUMP_UNTIL(PixelAt(10, 10) != kFrameColours[0], kDeadlineMs, "a later frame to be painted");

    // The animation is in the middle of a run here. The index is read without pumping messages
    // first, so the reset must come from Start itself and not from a later tick.
    anim->Start();
    EXPECT_EQ(anim->GetFrameIndex(), 0) << "a restart shows the first frame at once";
    EXPECT_EQ(PixelAt(10, 10), kFrameColours[0]);

    PUMP_UNTIL(anim->GetFrameIndex() != 0, kDeadlineMs, "the restarted animation to advance");
    ASSERT_TRUE(anim->KillTimer(CAnimImg::kAnimTimerId));
    // Read after the kill, so no tick can come between this value and the comparison below.
    const int stopped = anim->GetFrameIndex();
    PumpMessagesUntil([] { return false; }, 100);
    EXPECT_EQ(anim->GetFrameIndex(), stopped) << "killing timer 13 stops it";
}

TEST_F(ControlWindowTest, ProgressValueIsClampedAndPicksAFramePerTenth)
{
    auto* progress = Open<CAccProgress>(
        L"<AccProgress name=\"c\" float=\"true\" pos=\"0,0,20,20\" accpro=\"frame%d.png|5\"/>", L"AccProgress");
    ASSERT_NE(progress, nullptr);
    // The value is limited to 0..100 and the frame is value / 10, capped at the last index: 45
    // gives 4, while 100 would give 10 and is held at 4. The final 30 shows that the control still
    // moves normally after out-of-range values.
    const struct {
        int set, value, frame;
    } cases[] = {
        {0, 0, 0}, {9, 9, 0}, {10, 10, 1}, {45, 45, 4}, {100, 100, 4}, {250, 100, 4}, {-5, 0, 0}, {30, 30, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << c.set);
        progress->SetValue(c.set);
        EXPECT_EQ(progress->GetValue(), c.value);
        EXPECT_EQ(progress->GetShownFrame(), c.frame);
        EXPECT_EQ(PixelAt(10, 10), kFrameColours[c.frame]) << "the new value is painted";
    }
}

// With a count of 0 there is no index to cap to, so -1 stands for no frame whatever the value is.
// The control needs no window for this.
TEST(AccProgressTest, WithoutFramesNothingIsShown)
{
    CAccProgress progress;
    progress.SetAttribute(L"accpro", L"frame%d.png|0");
    progress.SetValue(70);
    EXPECT_EQ(progress.GetShownFrame(), -1);
}

TEST_F(ControlWindowTest, CircleImageTurnsByItsSpeedAndWrapsOnlyBeyondAFullTurn)
{
    auto* circle = Open<CCircleImageUI>(
        L"<CircleImage name=\"c\" float=\"true\" pos=\"0,0,60,60\" bkimage=\"bar.png\" speed=\"90\"/>", L"CircleImage");
    ASSERT_NE(circle, nullptr);
    // Nothing starts the rotation by hand; the speed attribute alone has to do it.
    PUMP_UNTIL(circle->GetAngle() != 0, kDeadlineMs, "the rotation timer to run from the speed attribute");
    ASSERT_TRUE(circle->KillTimer(CCircleImageUI::kRotateTimerId));
    // From wherever the real timer left it (a multiple of 90), eight more steps.
    std::vector<int> angles;
    for (int i = 0; i < 8; ++i) {
        Tick(circle, CCircleImageUI::kRotateTimerId);
        angles.push_back(circle->GetAngle());
    }
    const auto first360 = std::find(angles.begin(), angles.end(), 360);
    // From a multiple of 90, 360 comes up within four steps: starting at 90 the list is 180, 270,
    // 360; starting at 360 it is 90, 180, 270, 360. Requiring an index below 4 also rules out
    // end() and leaves at least five of the eight entries for the range read next.
    ASSERT_LT(first360 - angles.begin(), 4) << "a full turn shows as 360";
    // After 360 comes 90, that is 450 - 360, so neither 0 nor 450 is ever shown.
    EXPECT_EQ(std::vector<int>(first360, first360 + 5), (std::vector<int>{360, 90, 180, 270, 360}));
}

TEST_F(ControlWindowTest, CircleImageDrawsTheTurnedPictureInsideItsRoundBox)
{
    auto* circle = Open<CCircleImageUI>(L"<CircleImage name=\"c\" float=\"true\" pos=\"0,0,60,60\" bkimage=\"bar.png\" "
                                        L"borderround=\"60,60\"/>",
                                        L"CircleImage");
    ASSERT_NE(circle, nullptr);
    // The bar lies across the centre (30,30): red to the left, blue to the right.
    EXPECT_EQ(PixelAt(18, 30), kRed);
    EXPECT_EQ(PixelAt(42, 30), kBlue);
    // Without a speed attribute a tick turns the picture by 10 degrees. Finding exactly 90
    // afterwards also shows that no timer of its own has added steps.
    Tick(circle, CCircleImageUI::kRotateTimerId, 9);  // nine steps of 10 degrees
    ASSERT_EQ(circle->GetAngle(), 90);
    EXPECT_EQ(PixelAt(30, 18), kRed) << "a quarter turn clockwise puts the left end on top";
    EXPECT_EQ(PixelAt(30, 42), kBlue);
    // The bar now stands upright. This point, 12 pixels left of the centre, was red before and
    // lies beside the bar, so the window's white shows there.
    EXPECT_EQ(PixelAt(18, 30), kWhite);
}

TEST_F(ControlWindowTest, CircleImageWithAnUnreadablePictureDrawsNothing)
{
    auto* circle = Open<CCircleImageUI>(
        L"<CircleImage name=\"c\" float=\"true\" pos=\"0,0,60,60\" bkimage=\"missing.png\"/>", L"CircleImage");
    // A missing picture must not keep the control from being created; only its drawing is left
    // out, and the container's white stays.
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(PixelAt(30, 30), kWhite);
}

TEST_F(ControlWindowTest, ShortScrollTextStartsOnceTheMouseHasLeftItAndReentersFromTheRight)
{
    auto* text = Open<CScrollTextUI>(
        L"<ScrollTextUI name=\"c\" float=\"true\" pos=\"0,0,190,20\" speed=\"7\" text=\"short\"/>", L"ScrollTextUI");
    ASSERT_NE(text, nullptr);
    const long width = text->GetTextWidth();
    ASSERT_GT(width, 0);
    ASSERT_LT(width, 190) << "the trap needs text that fits its box";
    EXPECT_FALSE(text->KillTimer(CScrollTextUI::kScrollTimerId))
        << "nothing scrolls before the mouse has left the text";

    // x = 3 lies on the text at the left edge, while y = 80 in the next move is below the box,
    // which is 20 high, so that move is a real leave.
    SimulateMouse(hwnd, WM_MOUSEMOVE, POINT{3, 10});
    ASSERT_TRUE(text->IsHovered());
    SimulateMouse(hwnd, WM_MOUSEMOVE, POINT{150, 80});
    ASSERT_FALSE(text->IsHovered());
    PUMP_UNTIL(text->GetScrollOffset() > 0, kDeadlineMs, "the text to scroll once the mouse has left it");

    // From here the ticks are ours, so every step can be checked.
    ASSERT_TRUE(text->KillTimer(CScrollTextUI::kScrollTimerId));
    int previous = text->GetScrollOffset();
    bool wrapped = false;
    // The bound ends the test with a failure if the text never wraps. A wrap is recognised by the
    // offset falling, and previous then still holds the last offset before it.
    for (int i = 0; i < 1000 && !wrapped; ++i) {
        Tick(text, CScrollTextUI::kScrollTimerId);
        wrapped = text->GetScrollOffset() < previous;
        if (!wrapped) {
            EXPECT_EQ(text->GetScrollOffset(), previous + 7);
            previous = text->GetScrollOffset();
        }
    }
    ASSERT_TRUE(wrapped);
    EXPECT_LE(previous, width) << "it wraps only once the whole line has gone out on the left";
    // With a width of 30, for example, and offsets in multiples of 7, 28 is the last one shown: 35
    // would be past the width, so the line wraps there.
    EXPECT_GT(previous + 7, width);
    // A negative offset shifts the line to the right, so minus the box width puts its start at the
    // right edge. The next tick adds 7 and gives -183.
    EXPECT_EQ(text->GetScrollOffset(), -190) << "it re-enters at the right edge";
    Tick(text, CScrollTextUI::kScrollTimerId);
    EXPECT_EQ(text->GetScrollOffset(), -183);

    // The rectangle is unchanged, so it is the call itself that resets the offset.
    text->SetPos(text->GetPos());
    EXPECT_EQ(text->GetScrollOffset(), 0) << "a new position starts the line again";
    // Moves the line away from 0 first, so that the 0 after SetText proves a reset.
    Tick(text, CScrollTextUI::kScrollTimerId, 3);
    text->SetText(L"a line of text far too long for its box of a hundred and ninety pixels");
    EXPECT_GT(text->GetTextWidth(), 190) << "new text is measured";
    EXPECT_EQ(text->GetScrollOffset(), 0) << "new text starts at its beginning";
}

TEST_F(ControlWindowTest, ScrollTextStopsUnderTheMouseAndClicksOnlyOnTheText)
{
    auto* text = Open<CScrollTextUI>(
        L"<ScrollTextUI name=\"c\" float=\"true\" pos=\"0,0,190,20\" text=\"short\" font=\"0\" hfont=\"1\"/>",
        L"ScrollTextUI");
    ASSERT_NE(text, nullptr);
    ASSERT_LT(text->GetTextWidth(), 150) << "the trap needs room beside the text";
    // x = 150 is inside the box but right of the text, so it separates hovering the control from
    // hovering its text.
    SimulateMouse(hwnd, WM_MOUSEMOVE, POINT{150, 10});
    EXPECT_FALSE(text->IsHovered()) << "entering beside the text is not being on it";
    SimulateMouse(hwnd, WM_MOUSEMOVE, POINT{150, 80});
    ASSERT_TRUE(text->KillTimer(CScrollTextUI::kScrollTimerId)) << "leaving starts the scrolling";
    // The probe above has stopped the timer, so it is started again. Otherwise the next KillTimer
    // would fail even if hovering had not stopped the scrolling.
    ASSERT_TRUE(text->SetTimer(CScrollTextUI::kScrollTimerId, CScrollTextUI::kScrollPeriodMs));

    SimulateMouse(hwnd, WM_MOUSEMOVE, POINT{3, 10});
    ASSERT_TRUE(text->IsHovered());
    EXPECT_FALSE(text->KillTimer(CScrollTextUI::kScrollTimerId)) << "the mouse on the text stops it";
    EXPECT_EQ(text->CurrentFont(), 1);
    EXPECT_EQ(text->GetControlFlags(), UIFLAG_SETCURSOR) << "the hand cursor while hovered";

    // A leave that still finds the mouse on the text (something floating
    // over it took the hover) changes nothing.
    TEventUI leave;
    leave.Type = UIEVENT_MOUSELEAVE;
    leave.ptMouse = POINT{3, 10};
    // The event says leave but its point is still on the text; the control must go by the point,
    // keeping the hover and not starting the timer.
    text->Event(leave);
    EXPECT_TRUE(text->IsHovered());
    EXPECT_FALSE(text->KillTimer(CScrollTextUI::kScrollTimerId));

    SimulateClick(hwnd, POINT{3, 10});
    SimulateClick(hwnd, POINT{150, 10});
    // Comparing the whole list shows that the two clicks gave exactly one notification, the one
    // for the press on the text.
    EXPECT_EQ(host.notes, (std::vector<std::pair<std::wstring, std::wstring>>{{L"click", L"c"}}))
        << "a release beside the text is no click";

    SimulateMouse(hwnd, WM_MOUSEMOVE, POINT{150, 80});
    EXPECT_FALSE(text->IsHovered());
    EXPECT_EQ(text->CurrentFont(), 0);
    EXPECT_EQ(text->GetControlFlags(), 0u);
    EXPECT_TRUE(text->KillTimer(CScrollTextUI::kScrollTimerId)) << "leaving starts it again";
}

TEST_F(ControlWindowTest, LinkButtonTakesItsHoverFontOnlyWhileHotOrPushed)
{
    // The result is dropped on purpose: both buttons are looked up by name in the loop. The second
    // has no hFont and must keep font 0 in every state.
    Open<CLinkButton>(L"<LinkButton name=\"c\" float=\"true\" pos=\"0,0,100,20\" text=\"more\" font=\"0\" hFont=\"1\"/>"
                      L"<LinkButton name=\"plain\" float=\"true\" pos=\"0,40,100,60\" text=\"more\" font=\"0\"/>",
                      L"LinkButton");
    struct Row {
        const wchar_t* name;
        POINT inside;
        int hoverFont;  // expected while hot or pushed
    };
    const Row rows[] = {{L"c", {50, 10}, 1}, {L"plain", {50, 50}, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hoverFont == 1 ? "with a hover font" : "without a hover font");
        CControlUI* found = host.Find(row.name);
        auto* link = found ? static_cast<CLinkButton*>(found->GetInterface(L"LinkButton")) : nullptr;
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->CurrentFont(), 0);
        SimulateMouse(hwnd, WM_MOUSEMOVE, row.inside);
        EXPECT_EQ(link->CurrentFont(), row.hoverFont) << "hot";
        SimulateMouse(hwnd, WM_LBUTTONDOWN, row.inside);
        // The mouse gone while the press is held: pushed without being hot.
        TEventUI leave;
        leave.Type = UIEVENT_MOUSELEAVE;
        leave.ptMouse = POINT{150, 80};
        link->Event(leave);
        // Both bits are masked, so this demands that pushed is set and hot is clear; the font
        // check after it then depends on pushed alone.
        ASSERT_EQ(link->GetButtonState() & (UISTATE_HOT | UISTATE_PUSHED), UINT{UISTATE_PUSHED});
        EXPECT_EQ(link->CurrentFont(), row.hoverFont) << "pushed";
        // Releasing and then moving outside clears both states, so the next row starts with a
        // button that is neither hot nor pushed.
        SimulateMouse(hwnd, WM_LBUTTONUP, POINT{150, 80});
        SimulateMouse(hwnd, WM_MOUSEMOVE, POINT{150, 80});
        EXPECT_EQ(link->CurrentFont(), 0) << "away";
    }
}

TEST(LoadingFramesTest, TheMainWindowsAnimationFindsEachOfItsFramesInTheSkin)
{
    CPaintManagerUI::ClearResourceZip();
    // Uses the converter's real skin folder, supplied by the build, in place of the generated
    // pictures, so a frame missing from the skin or a wrong count in MainDlg.xml makes this fail.
    CPaintManagerUI::SetResourcePath(PICTAVO_CONVERTER_SKIN_DIR);
    ConverterControls controls;
    LayoutHost host;
    host.callback = &controls;
    const HWND hwnd = host.Open(L"MainDlg.xml", 1000, 640);
    CControlUI* found = host.Find(L"loadingAnim");
    ASSERT_NE(found, nullptr);
    auto* anim = static_cast<CAnimImg*>(found->GetInterface(L"AnimImg"));
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->GetFrames().size(), 12u);
    // There is no device context to draw on; only the result matters, which tells whether the
    // frame's picture could be loaded.
    for (const std::wstring& frame : anim->GetFrames())
        EXPECT_TRUE(CRenderEngine::DrawImageString(nullptr, &host.pm, RECT{0, 0, 48, 48}, RECT{0, 0, 48, 48}, frame))
            << "the skin has no " << testing::PrintToString(frame);
    DestroyWindow(hwnd);
}

TEST(ConverterControlsTest, EachAnswersItsOwnTagOnly)
{
    ConverterControls factory;
    for (const wchar_t* tag : {L"AnimImg", L"AccProgress", L"CircleImage", L"ScrollTextUI", L"LinkButton"}) {
        SCOPED_TRACE(testing::Message() << std::string(tag, tag + wcslen(tag)));
        std::unique_ptr<CControlUI> control(factory.CreateControl(tag));
        EXPECT_EQ(std::wstring(control->GetClass()), tag);
        EXPECT_EQ(control->GetInterface(tag), control.get());
        EXPECT_EQ(control->GetInterface(L"Control"), control.get()) << "other names go to the base";
        for (const wchar_t* other : {L"AnimImg", L"AccProgress", L"CircleImage", L"ScrollTextUI", L"LinkButton"})
            if (std::wstring_view(other) != tag) {
                // Open relies on this: asking for a sibling's name gives nullptr, so a control of
                // the wrong class is noticed before it is cast.
                EXPECT_EQ(control->GetInterface(other), nullptr);
            }
    }
}

}  // namespace
