#pragma once

#include <string>

// The per-user base folders of the XDG Base Directory rules, as UTF-8 paths
// without a trailing "/". A variable that is unset, empty or relative is
// ignored, as those rules require, and the default under the home folder applies.
namespace platform {

// $HOME, else the home folder of the account.
std::string XdgHomeFolder();
// $XDG_DATA_HOME, default ~/.local/share.
std::string XdgDataHome();
// $XDG_CONFIG_HOME, default ~/.config.
std::string XdgConfigHome();
// $XDG_RUNTIME_DIR; empty when the session has none.
std::string XdgRuntimeDir();

}  // namespace platform
