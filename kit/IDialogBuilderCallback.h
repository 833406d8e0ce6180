#pragma once

#include <string_view>

namespace duikit {

class CControlUI;

// Makes controls for layout tags the kit does not know; null leaves the tag
// (and everything inside it) out.
class IDialogBuilderCallback {
public:
    virtual ~IDialogBuilderCallback() = default;
    virtual CControlUI* CreateControl(std::wstring_view className) = 0;
};

}  // namespace duikit
