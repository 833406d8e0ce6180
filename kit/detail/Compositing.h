#pragma once

namespace duikit::detail {

// Whether translucent windows blend with what lies under them here: always
// headless and on Wayland; on X11 only while a compositing manager runs.
bool CanBlendWindows();

}  // namespace duikit::detail
