#pragma once

#include "KitTypes.h"

namespace duikit::detail {

// Qt key codes to the virtual-key numbers the kit's messages carry, and back.
WPARAM VirtualKeyFromQt(int qtKey);
int QtKeyFromVirtualKey(WPARAM virtualKey);

}  // namespace duikit::detail
