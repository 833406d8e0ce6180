#pragma once

#include "WindowImplBase.h"

#include <string>

namespace duikit {
class CWndShadow;
}

// Which program's skin the windows of this process use.
enum class SkinProgram { Pictavo, Setup, Uninst, Update };

// Where a program's skin lies: the folder (development, and the resource
// path set at start-up), the embedded zip's name and resource id, the icon.
struct SkinInfo {
    const wchar_t* folder;
    const wchar_t* zipName;
    duikit::UINT zipResourceId;
    duikit::UINT iconResourceId;
};

// The base of every window of the four programs: its layouts come from the
// program's skin (the zip embedded in the program, or the skin folder when
// the program carries none), and it has the program icon and a drop shadow.
// Enter and Escape do nothing unless the window's own controls use them.
class CWinBaseEx : public duikit::WindowImplBase {
public:
    ~CWinBaseEx() override;

    // Once at start-up, before the first window (the converter's skin is the default).
    static void SetProgram(SkinProgram program);
    // The kit, the program's skin and the shadow class, once at start-up.
    static void StartWindowKit(SkinProgram program);
    // The one window of the installer, uninstaller and updater: created with
    // the programs' style and start size (the layout's size replaces it),
    // centred and shown. False when it could not be created; the window has
    // deleted itself then.
    static bool ShowProgramWindow(CWinBaseEx* window, const std::wstring& title);
    static SkinProgram GetProgram();
    static const SkinInfo& GetSkinInfo(SkinProgram program);

    std::wstring GetSkinFolder() override;
    duikit::UINT GetResourceType() const override;
    std::wstring GetZIPFileName() const override;
    duikit::UINT GetResourceID() const override;
    // Icon and shadow; windows that override it call it first.
    void InitWindow() override;
    // Also answers a second start's hand-over (SingleInstance.h) by bringing
    // the window to the front, for every program alike.
    duikit::LRESULT MessageHandler(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam,
                                   bool& bHandled) override;

protected:
    // The system's close command (Alt+F4, the desktop's close) closes the
    // window at once, as its close button does; other commands take the
    // kit's way. For windows that ask nothing before they close.
    duikit::LRESULT CloseOnSystemClose(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam, bool& bHandled);

    duikit::CWndShadow* m_pShadow = nullptr;

private:
    // The answer to a second start's hand-over: a hidden window is shown, a
    // minimised one restored, any other raised above the rest where it is.
    void BringToFront();
};
