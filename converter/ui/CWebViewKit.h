#pragma once

#include "WkeApi.h"

#include <functional>
#include <string>
#include <vector>

// The web-view kit, a plugin loaded at run time from the program folder and
// bound by entry-point names. Without the plugin, or without a browser for it,
// the converter runs without a web view; a plugin that lacks entry points is
// reported once per name and left unused. While the kit runs its entry points
// are published (GetWkeApi).
class CWebViewKit {
public:
    // Called once per entry point the plugin does not export.
    using MissingReport = std::function<void(const std::wstring& entryPoint)>;

    CWebViewKit() = default;
    // Shuts the kit down when it was started.
    ~CWebViewKit();
    CWebViewKit(const CWebViewKit&) = delete;
    CWebViewKit& operator=(const CWebViewKit&) = delete;

    // Loads the plugin at path, starts it with no settings and resolves every
    // entry point. False when the plugin cannot be loaded (nothing is
    // reported then) or has no browser to drive (Problem() says so); missing
    // entry points are reported and do not fail.
    bool Bind(const std::string& path, const MissingReport& reportMissing);
    bool IsLoaded() const { return m_library != nullptr; }
    // Why a loaded plugin cannot run, or empty.
    const std::string& Problem() const { return m_problem; }
    // Bound functions answer pages of this host (as "host[:port]").
    void AllowBindingHost(const std::wstring& host);
    // The address of an entry point, or null.
    void* Resolve(const char* entryPoint) const;
    // Ends the kit; the plugin stays loaded until the process ends, as
    // callbacks it registered may still be on the way out.
    void Shutdown();

    // The entry points the converter uses.
    static const std::vector<const char*>& EntryPoints();

private:
    void* m_library = nullptr;
    bool m_started = false;
    std::string m_problem;
    WkeApi m_api;
};

// The converter's report of a missing entry point: a notice box captioned
// with its name.
void ShowMissingWebViewEntryPoint(const std::wstring& entryPoint);
