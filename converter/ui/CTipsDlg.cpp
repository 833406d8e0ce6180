/*
 * Shows short notices in windows that delete themselves. ShowTip creates a tip, lists it in
 * g_openTips, sizes, centres and shows it, then starts the display timer. That timer hands over to
 * the fade timer, whose ticks lower the opacity until FadeTick closes the window. OnFinalMessage
 * then frees the object, so nobody else may delete a tip once its window exists.
 */
#include "CTipsDlg.h"

#include "CRenderEngine.h"
#include "KitGeometry.h"
#include "MessageApi.h"
#include "WindowApi.h"
#include "controls/CLabelUI.h"

#include <algorithm>

namespace {

constexpr duikit::DWORD kToastStyle = 0x96C80000;
constexpr int kShownMs = 1000;
constexpr int kFadeIntervalMs = 1;
constexpr int kFadeStep = 10;
constexpr long kHeight = 32;
constexpr long kSidePadding = 40;
constexpr long kMeasureBox = 9999;

// The pointers do not own the tips; a tip must leave the list before it is deleted, or the list
// would dangle.
std::vector<CTipsDlg*> g_openTips;

void Forget(CTipsDlg* tip)
{
    // A faded tip comes here twice, from FadeTick and from OnFinalMessage, so a missing entry is
    // simply ignored.
    const auto it = std::find(g_openTips.begin(), g_openTips.end(), tip);
    if (it != g_openTips.end())
        g_openTips.erase(it);
}

}  // namespace

void CTipsDlg::InitWindow()
{
    const duikit::HWND hwnd = GetHWND();
    duikit::SetWindowLong(hwnd, duikit::GWL_STYLE,
                          duikit::GetWindowLong(hwnd, duikit::GWL_STYLE) &
                              ~(duikit::WS_THICKFRAME | duikit::WS_MAXIMIZEBOX));
    m_ready = true;
}

void CTipsDlg::SetTipText(const std::wstring& text)
{
    m_displayMs = kShownMs;
    m_fadeStep = 0;
    m_startOpacity = m_pm.GetLayeredOpacity();
    auto* label = static_cast<duikit::CLabelUI*>(m_pm.FindControl(L"tipsLabel"));
    if (!label)
        return;
    label->SetText(text);
    // DT_CALCRECT measures without drawing and shrinks the large box to the text; a text 100
    // pixels wide gives a window of 140.
    duikit::RECT extent{0, 0, kMeasureBox, kMeasureBox};
    duikit::CRenderEngine::DrawText(nullptr, &m_pm, extent, text, 0, label->GetFont(),
                                    duikit::DT_CALCRECT | duikit::DT_SINGLELINE);
    duikit::RECT frame{};
    duikit::GetWindowRect(GetHWND(), &frame);
    duikit::MoveWindow(GetHWND(), frame.left, frame.top, duikit::RectWidth(extent) + kSidePadding, kHeight);
}

void CTipsDlg::StartCountdown()
{
    duikit::SetTimer(GetHWND(), kDisplayTimer, static_cast<duikit::UINT>(m_displayMs));
}

duikit::LRESULT CTipsDlg::HandleCustomMessage(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM, bool& bHandled)
{
    if (uMsg != duikit::WM_TIMER)
        return 0;
    if (wParam == kDisplayTimer) {
        // The timer would fire again if left running, and each firing would set up the fade anew.
        duikit::KillTimer(GetHWND(), kDisplayTimer);
        duikit::SetTimer(GetHWND(), kFadeTimer, kFadeIntervalMs);
        bHandled = true;
    } else if (wParam == kFadeTimer) {
        FadeTick();
        bHandled = true;
    }
    return 0;
}

void CTipsDlg::FadeTick()
{
    m_fadeStep += kFadeStep;
    // Testing before subtracting keeps the opacity from going below zero and wrapping in the BYTE
    // cast. From 255, the 25th tick leaves 5 and the 26th reaches 260 and closes.
    if (m_fadeStep > m_startOpacity) {
        duikit::KillTimer(GetHWND(), kFadeTimer);
        Forget(this);
        Close();
        return;
    }
    m_pm.SetLayeredOpacity(static_cast<duikit::BYTE>(m_startOpacity - m_fadeStep));
}

void CTipsDlg::OnFinalMessage(duikit::HWND hWnd)
{
    CWinBaseEx::OnFinalMessage(hWnd);
    Forget(this);
    // Must stay last, as no member may be touched afterwards.
    delete this;
}

void ShowTip(duikit::HWND owner, const std::wstring& text)
{
    auto* tip = new CTipsDlg;
    if (!tip->Create(owner, L"", kToastStyle, 0, 0, 0, 0, 0)) {
        delete tip;
        return;
    }
    g_openTips.push_back(tip);
    // The window is created with no size, so the text has to set it before CenterWindow can place
    // the box correctly.
    tip->SetTipText(text);
    tip->CenterWindow();
    tip->ShowWindow(true, true);
    tip->StartCountdown();
}

void CloseAllTips()
{
    while (!g_openTips.empty()) {
        CTipsDlg* tip = g_openTips.front();
        // Taken off the list before Close, so the loop advances even when the window is already
        // gone or ends later.
        g_openTips.erase(g_openTips.begin());
        if (duikit::IsWindow(tip->GetHWND()))
            tip->Close(1);
    }
}

const std::vector<CTipsDlg*>& GetOpenTips()
{
    return g_openTips;
}
