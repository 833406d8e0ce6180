#pragma once

#include "ImageFailure.h"
#include "OutputFormat.h"
#include "TabTable.h"

#include <cstdint>
#include <string>

enum class ItemState : std::int32_t { Waiting = 0, Converted = 2, Failed = 3 };

// One file of a tab. The window's list owns one per row; queues and workers
// work on copies.
struct ConversionItem {
    // Unique within its tab.
    std::int32_t id = -1;
    // The full path exactly as the file system spells it: names are
    // case-sensitive here, so only the ending is folded for classifying.
    std::wstring inputPath;
    // "png", "jpg", "jpeg", "bmp", "psd", "heic" or "unknow".
    std::wstring typeLabel;
    // The file last written for this item (or that could not be written).
    std::wstring outputPath;
    OutputFormat outputType = OutputFormat::Jpeg;
    ItemState state = ItemState::Waiting;
    TabKind tab = TabKind::Normal;
    // 0 to 100.
    std::int32_t progress = 0;
    // Compression only.
    std::int32_t resizePercent = 100;
    std::int32_t quality = 80;
    // What kind of failure the last conversion met; None when it succeeded.
    ImageFailure failure = ImageFailure::None;
};
