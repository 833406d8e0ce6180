#pragma once

#include <string_view>

namespace duikit::detail {

// One diagnostic line on standard error (the debugger output of this system).
void KitLog(std::wstring_view text);

}  // namespace duikit::detail
