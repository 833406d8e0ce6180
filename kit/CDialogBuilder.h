#pragma once

#include "IDialogBuilderCallback.h"

#include <memory>
#include <string>
#include <string_view>

namespace duikit {

class CControlUI;
class CPaintManagerUI;

namespace detail {
class CLayoutDocument;
}

// Builds a control tree from a layout. The layout is parsed once and kept,
// so a template (a list row) can be instantiated again without parsing.
class CDialogBuilder {
public:
    CDialogBuilder();
    ~CDialogBuilder();
    CDialogBuilder(const CDialogBuilder&) = delete;
    CDialogBuilder& operator=(const CDialogBuilder&) = delete;

    // xml is a layout file of the skin (zip or folder), or the layout itself
    // when it starts with '<'. With a manager, the window settings of the
    // layout (size, caption, fonts, defaults) go to it. With a container as
    // parent, the built controls are added to it. Null when the layout cannot
    // be read or parsed, or builds no control.
    CControlUI* Create(std::wstring_view xml, IDialogBuilderCallback* callback = nullptr,
                       CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);
    // Builds again from the layout kept by the last successful Create.
    CControlUI* Create(IDialogBuilderCallback* callback = nullptr, CPaintManagerUI* manager = nullptr,
                       CControlUI* parent = nullptr);
    bool IsLoaded() const { return m_document != nullptr; }
    // Gives the window settings of the kept layout (fonts, defaults, ...) to
    // another manager: one layout that fills several windows (a menu).
    // False without a kept layout.
    bool ApplyWindowSettings(CPaintManagerUI* manager) const;
    // Why the last Create failed (empty after success).
    const std::wstring& GetLastError() const { return m_error; }

private:
    std::unique_ptr<detail::CLayoutDocument> m_document;
    std::wstring m_error;
};

}  // namespace duikit
