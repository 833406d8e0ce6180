#pragma once

#include "ConversionItem.h"

#include <cstdint>
#include <string>

// What a worker reports for one item: the item as it took it, with the output
// path it built, and the outcome. Whoever receives it owns it.
struct ConversionResult : ConversionItem {
    // 0 success, -1 the engine reported failure.
    std::int32_t resultCode = 0;
    // The engine's reason; set on failure only.
    std::wstring errorText;
    // 1 when the queue was empty right after the worker took this item.
    std::uint8_t last = 0;
};
