#pragma once

#include <string_view>

namespace duikit {
class CControlUI;
}

namespace duikit::detail {

// The kit's own controls by layout tag (exact spelling); null for others.
CControlUI* CreateStandardControl(std::wstring_view tag);

}  // namespace duikit::detail
