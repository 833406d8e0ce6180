#pragma once

#include "KitTypes.h"

#include <QIcon>

namespace duikit::detail {

// The icon registered under id (type "ICON"), or a null icon.
QIcon IconFromResource(UINT id);

}  // namespace duikit::detail
