#pragma once

#include "KitTypes.h"

#include <cstddef>
#include <string>
#include <string_view>

// Data a program carries inside its executable (the zipped skin, the icon),
// found by resource id and type, as the skin base asks for them. The bytes are
// not copied: they must outlive the process's use of them (static data).
namespace duikit {

void RegisterResource(UINT id, std::wstring_view type, const void* data, std::size_t size);
struct ResourceView {
    const void* data = nullptr;
    std::size_t size = 0;
    bool Empty() const { return size == 0; }
};
ResourceView FindResource(UINT id, std::wstring_view type);

}  // namespace duikit
