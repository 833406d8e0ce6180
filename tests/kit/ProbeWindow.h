#pragma once

#include "CWindowWnd.h"
#include "MessageApi.h"
#include "MessagePump.h"
#include "WindowApi.h"

#include <functional>
#include <optional>
#include <vector>

// A bare window that records the application messages it gets and lets a
// test answer any message.
class ProbeWindow : public duikit::CWindowWnd {
public:
    using Handler = std::function<std::optional<duikit::LRESULT>(duikit::UINT, duikit::WPARAM, duikit::LPARAM)>;

    const wchar_t* GetWindowClassName() const override { return L"ProbeWindow"; }

    Handler onMessage;
    std::function<void()> onFinal;
    std::vector<duikit::WPARAM> userMessages;  // wParam of every WM_USER+ message, in arrival order
    int finalCount = 0;

protected:
    duikit::LRESULT HandleMessage(duikit::UINT msg, duikit::WPARAM wParam, duikit::LPARAM lParam) override
    {
        if (msg >= duikit::WM_USER)
            userMessages.push_back(wParam);
        if (onMessage)
            if (auto result = onMessage(msg, wParam, lParam))
                return *result;
        return CWindowWnd::HandleMessage(msg, wParam, lParam);
    }
    void OnFinalMessage(duikit::HWND) override
    {
        ++finalCount;
        if (onFinal)
            onFinal();
    }
};

// Waits for cond with a deadline, pumping the UI loop; fails with what.
#define PUMP_UNTIL(cond, ms, what)                                                                                     \
    ASSERT_TRUE(duikit::PumpMessagesUntil([&] { return static_cast<bool>(cond); }, ms))                                \
        << "timed out waiting for " << what
