/*
 * Gives a test a bare window around a paint manager, without the larger window base class. Open
 * stores the layout and creates the window; the creation message then builds the control tree and
 * registers the host for notifications. Later messages go to the paint manager first and to the
 * default handling only when it leaves them.
 */
#pragma once

#include "CDialogBuilder.h"
#include "CPaintManagerUI.h"
#include "CWindowWnd.h"
#include "KitGeometry.h"
#include "controls/CControlUI.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The smallest window that shows a layout: a paint manager fed by every
// message, recording each notification as (type, sender name).
class LayoutHost : public duikit::CWindowWnd, public duikit::INotifyUI {
public:
    duikit::CPaintManagerUI pm;
    std::vector<std::pair<std::wstring, std::wstring>> notes;
    std::wstring layout;
    // Read while the window is being created, so it must be set before Open to have an effect.
    duikit::IDialogBuilderCallback* callback = nullptr;
    std::function<void(duikit::TNotifyUI&)> onNotify;

    duikit::HWND Open(std::wstring xml, int width = 400, int height = 300)
    {
        layout = std::move(xml);
        return Create(nullptr, L"layout host", duikit::WS_POPUP | duikit::WS_VISIBLE, 0, 0, 0, width, height);
    }
    const wchar_t* GetWindowClassName() const override { return L"LayoutHost"; }
    void Notify(duikit::TNotifyUI& msg) override
    {
        // Stored before onNotify runs, so a callback already finds its own notification in notes.
        notes.emplace_back(msg.sType, msg.pSender ? msg.pSender->GetName() : L"");
        if (onNotify)
            onNotify(msg);
    }
    duikit::CControlUI* Find(const wchar_t* name) { return pm.FindControl(name); }

protected:
    duikit::LRESULT HandleMessage(duikit::UINT msg, duikit::WPARAM wParam, duikit::LPARAM lParam) override
    {
        if (msg == duikit::WM_CREATE) {
            pm.Init(GetHWND());
            duikit::CDialogBuilder builder;
            pm.AttachDialog(builder.Create(layout, callback, &pm));
            pm.AddNotifier(this);
            return 0;
        }
        duikit::LRESULT result = 0;
        if (pm.MessageHandler(msg, wParam, lParam, result))
            return result;
        return CWindowWnd::HandleMessage(msg, wParam, lParam);
    }
};

inline duikit::POINT CenterOf(duikit::CControlUI* control)
{
    // Uses whole-number division: edges 10 and 21 give 15.
    const duikit::RECT& rc = control->GetPos();
    return duikit::POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}
