#pragma once

#include "KitTypes.h"

#include <string>
#include <vector>

namespace duikit::detail {

// A drop handle for the paths of one drop, valid until DragFinish.
HDROP CreateDrop(std::vector<std::wstring> paths);

}  // namespace duikit::detail
