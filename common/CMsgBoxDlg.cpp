/*
 * Shows a modal message box whose size follows from its text. RunBox creates the window, has
 * SetMessage fill and size it, centres it and returns the code that OnClick closed it with.
 * ComputeLayout makes the size decisions and sees the font only through the measure callback, so
 * it needs no window. SetMessage supplies MeasureText as that callback, which depends on the
 * created window's label. The two variants share this path and differ in the values from RulesOf.
 */
#include "CMsgBoxDlg.h"

#include "CRenderEngine.h"
#include "KitGeometry.h"
#include "MessageApi.h"
#include "WindowApi.h"
#include "controls/CLabelUI.h"
#include "controls/CTabLayoutUI.h"

#include <algorithm>
#include <map>

namespace {

using duikit::SIZE;

constexpr long kMinWidth = 320;
constexpr long kMarginX = 60;
constexpr long kMarginY = 130;
constexpr long kMinHeight = 213;  // two thirds of the minimum width
constexpr long kShortHeight = 180;
constexpr long kMeasureBox = 9999;
constexpr long kStartWidth = 130;
constexpr duikit::UINT kCentredOneLine = 37;  // DT_CENTER | DT_VCENTER | DT_SINGLELINE
constexpr duikit::DWORD kBoxStyle = 0x96C80000;
constexpr duikit::DWORD kBoxExStyle = 0x40000;

struct VariantRules {
    long maxWidth;
    const wchar_t* indent;
    bool lineHeightsAtMax;  // height at the maximum width adds two line heights
};

VariantRules RulesOf(MsgBoxVariant variant)
{
    return variant == MsgBoxVariant::Converter ? VariantRules{380, L"    ", true} : VariantRules{480, L"", false};
}

// Widens the text box step by step until the box is no taller than two
// thirds of its width (or stops changing); returns the last candidate width.
long SettleWidth(const std::wstring& text, long step, const CMsgBoxDlg::Measure& measure)
{
    // Rounds the start down to a multiple of step, which must not be 0: a step of 16 starts at 130
    // / 16 * 16 = 128.
    long width = kStartWidth / step * step;
    float previous = 0.01f;
    long candidate = 0;
    float ratio = 0;
    do {
        const SIZE extent = measure(text, width);
        candidate = extent.cx + kMarginX;
        // Margins count on both sides. A text extent of 200 by 60 makes a box of 260 by 190, ratio
        // 0.73, which is above two thirds, so the text gets another step of width.
        ratio = static_cast<float>(extent.cy + kMarginY) / static_cast<float>(candidate);
        // An unchanged ratio means the last step altered nothing, so more width is not tried.
        if (ratio == previous)
            break;
        previous = ratio;
        width += step;
    } while (ratio > 2.0f / 3.0f && width < kMeasureBox);
    return candidate;
}

}  // namespace

CMsgBoxDlg::Layout CMsgBoxDlg::ComputeLayout(MsgBoxVariant variant, const std::wstring& message, const Measure& measure)
{
    const VariantRules rules = RulesOf(variant);
    // Measured in a very wide box, so the text is not wrapped at the usual widths. Its height is
    // used again below as the line height.
    const SIZE line = measure(message, kMeasureBox);
    // Text narrower than 320 - 60 = 260 fits the smallest box, which is then 320 by 180 and shows
    // the message without indent.
    if (line.cx < kMinWidth - kMarginX)
        return Layout{SIZE{kMinWidth, kShortHeight}, true, message};

    Layout layout{SIZE{}, false, rules.indent + message};
    // The extent at width 1 sets how far SettleWidth widens per round. The lower bound of 1
    // prevents a division by zero there, for example with an empty text.
    const long step = std::max(1L, measure(layout.shown, 1).cx);
    long width = SettleWidth(layout.shown, step, measure) + 2 * step;
    long height = width * 2 / 3;
    // Outside the width limits the two-thirds height no longer fits the text, so the width is
    // clamped and the text measured again at the clamped width less the margin.
    if (width < kMinWidth) {
        width = kMinWidth;
        height = kMarginY + measure(layout.shown, kMinWidth - kMarginX).cy;
    } else if (width > rules.maxWidth) {
        width = rules.maxWidth;
        // For the converter the text is measured at 380 - 60 = 320. A text height of 100 with
        // lines of 16 gives 100 + 130 + 32 = 262.
        height =
            measure(layout.shown, rules.maxWidth - kMarginX).cy + kMarginY + (rules.lineHeightsAtMax ? 2 * line.cy : 0);
    }
    layout.size = SIZE{width, std::max(height, kMinHeight)};
    return layout;
}

void CMsgBoxDlg::InitWindow()
{
    duikit::SetWindowLong(GetHWND(), duikit::GWL_STYLE,
                          duikit::GetWindowLong(GetHWND(), duikit::GWL_STYLE) &
                              ~(duikit::WS_THICKFRAME | duikit::WS_MAXIMIZEBOX));
    m_pCloseBtn = m_pm.FindControl(L"closeBtn");
    m_pMainTab = static_cast<duikit::CTabLayoutUI*>(m_pm.FindControl(L"mainTab"));
    // The base class adds the icon and the shadow, so this override has to call it.
    CWinBaseEx::InitWindow();
}

SIZE CMsgBoxDlg::MeasureText(const std::wstring& text, long width)
{
    auto* label = static_cast<duikit::CLabelUI*>(m_pm.FindControl(L"msgLabel"));
    duikit::RECT rc{0, 0, width, kMeasureBox};
    // DT_CALCRECT draws nothing and instead adjusts rc to the size of the wrapped text. Without a
    // label, -1 is passed as the font.
    duikit::CRenderEngine::DrawText(nullptr, &m_pm, rc, text, 0, label ? label->GetFont() : -1,
                                    duikit::DT_CALCRECT | duikit::DT_WORDBREAK);
    return SIZE{duikit::RectWidth(rc), duikit::RectHeight(rc)};
}

void CMsgBoxDlg::SetMessage(const std::wstring& title, const std::wstring& message, int mode)
{
    if (auto* titleLabel = m_pm.FindControl(L"msgTitleLabel"))
        titleLabel->SetText(title);
    auto* label = static_cast<duikit::CLabelUI*>(m_pm.FindControl(L"msgLabel"));
    const Layout layout = ComputeLayout(
        m_variant, message, [this](const std::wstring& text, long width) { return MeasureText(text, width); });
    if (label) {
        label->SetText(layout.shown);
        if (layout.singleLine)
            label->SetTextStyle(kCentredOneLine);
    }
    duikit::RECT frame{};
    duikit::GetWindowRect(GetHWND(), &frame);
    // Keeps the top left corner and changes only the size; RunBox centres the box afterwards.
    duikit::MoveWindow(GetHWND(), frame.left, frame.top, layout.size.cx, layout.size.cy);
    if (m_pMainTab)
        m_pMainTab->SelectItem(mode);
    // The whole box is a caption: it can be dragged anywhere outside its controls.
    m_pm.SetCaptionRect(duikit::RECT{0, 0, 0, layout.size.cy});
}

void CMsgBoxDlg::OnClick(duikit::TNotifyUI& msg)
{
    static const std::map<std::wstring, int> kCodes{
        {L"closeBtn", kMsgBoxClosed}, {L"btnNo", 4}, {L"btnYes", 2},      {L"btnSingleYes", 2},
        {L"btnCancel", 16},           {L"btnOk", 8}, {L"btnSingleOk", 8},
    };
    // Buttons are recognised by their names in the skin file. A click on a control that is not in
    // the table leaves the box open.
    const auto it = kCodes.find(msg.pSender->GetName());
    if (it != kCodes.end())
        Close(static_cast<duikit::UINT>(it->second));
}

namespace {

int RunBox(MsgBoxVariant variant, duikit::HWND parent, const std::wstring& windowTitle, const std::wstring& title,
           const std::wstring& message, int mode)
{
    CMsgBoxDlg box(variant);
    // Returns 0 if the window cannot be created, which differs from every button code. SetMessage
    // must come after Create because it looks up the controls, and before CenterWindow because it
    // changes the size.
    if (!box.Create(parent, windowTitle.c_str(), kBoxStyle, kBoxExStyle))
        return 0;
    box.SetMessage(title, message, mode);
    box.CenterWindow();
    return static_cast<int>(box.ShowModal());
}

}  // namespace

int ShowMsgBox(duikit::HWND parent, const std::wstring& message, int mode)
{
    // A box over a hidden window would be orphaned on the screen.
    if (parent && duikit::IsWindow(parent) && !duikit::IsWindowVisible(parent))
        duikit::ShowWindow(parent, duikit::SW_SHOW);
    return RunBox(MsgBoxVariant::Converter, parent, L"提示", L"提示", message, mode);
}

int ShowMsgBox(duikit::HWND parent, const std::wstring& title, const std::wstring& message, int mode)
{
    return RunBox(MsgBoxVariant::Installer, parent, title, title, message, mode);
}
