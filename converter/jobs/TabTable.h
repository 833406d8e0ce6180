#pragma once

#include "EngineProtocol.h"
#include "OutputFormat.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <stdexcept>

// The conversion tabs of the main window, numbered as the pages of "conv_tab".
enum class TabKind : std::int32_t { Normal = 0, Heic = 1, Compress = 2 };

struct TabFileFilter {
    const wchar_t* name;  // what the open-file dialog shows
    const wchar_t* pattern;
};

// Everything that tells one tab from another. The window, the rows, the
// intake and the workers read it from kTabTable, so a tab more is a row more
// there and a page more in the skin.
struct TabRules {
    TabKind kind;
    // Starts the name of each control of the tab's page: "nc_" + "btn_start_conv".
    const wchar_t* prefix;
    // The option above "conv_tab" that shows the tab's page.
    const wchar_t* pageOption;
    // The window message that carries the tab's results to the main window
    // (WM_USER + 1014 and on; the window's message header names them).
    std::uint32_t resultMessage;
    std::span<const TabFileFilter> dialogFilters;
    // What the names of the files the tab takes end with, in lower case.
    std::span<const wchar_t* const> acceptedEndings;
    // Convert or Compress: what the tab's worker asks of the engine.
    EngineRequestKind operation;
    // Whether the rows carry "op_setting", which edits an item's size and quality.
    bool rowSettings;
    // The log names of the tab's worker: its function and its failure line.
    const wchar_t* logFunction;
    const wchar_t* logFailureFormat;
    // The formats the tab offers, in the order of its options and of a row's
    // drop-down; the first is taken when no option is selected.
    std::span<const OutputFormat> outputFormats;
};

namespace tab_table_detail {

inline constexpr TabFileFilter kAnyPicture[] = {{L"图片(*.*)", L"*.*"}};
inline constexpr TabFileFilter kHeicPicture[] = {{L"图片(*.heic)", L"*.heic"}};
inline constexpr TabFileFilter kCompressible[] = {
    {L"PNG(*.png)", L"*.png"}, {L"JPG(*.jpg)", L"*.jpg"}, {L" JPEG(*.jpeg)", L"*.jpeg"}};

inline constexpr const wchar_t* kNormalEndings[] = {L".png", L".jpg", L".jpeg", L".bmp", L".psd"};
inline constexpr const wchar_t* kHeicEndings[] = {L".heic"};
inline constexpr const wchar_t* kCompressEndings[] = {L".png", L".jpg", L".jpeg", L".bmp"};

// The row template "LineItem.xml" lists its drop-down entries in this order.
inline constexpr OutputFormat kRowFormats[] = {OutputFormat::Png, OutputFormat::Jpeg, OutputFormat::Bmp};

// The log names of the workers are those the converter's log has always shown.
inline constexpr wchar_t kConvertFailure[] = L"Morphix file=%s error=%s";
inline constexpr wchar_t kCompressFailure[] = L"ImageCompress file=%s error=%s";

}  // namespace tab_table_detail

inline constexpr TabRules kTabTable[] = {
    {.kind = TabKind::Normal,
     .prefix = L"nc_",
     .pageOption = L"op_normal",
     .resultMessage = 2038,
     .dialogFilters = tab_table_detail::kAnyPicture,
     .acceptedEndings = tab_table_detail::kNormalEndings,
     .operation = EngineRequestKind::Convert,
     .rowSettings = false,
     .logFunction = L"CMainDlg::NCWorkThreadProc",
     .logFailureFormat = tab_table_detail::kConvertFailure,
     .outputFormats = tab_table_detail::kRowFormats},
    {.kind = TabKind::Heic,
     .prefix = L"hc_",
     .pageOption = L"op_heic",
     .resultMessage = 2039,
     .dialogFilters = tab_table_detail::kHeicPicture,
     .acceptedEndings = tab_table_detail::kHeicEndings,
     .operation = EngineRequestKind::Convert,
     .rowSettings = false,
     .logFunction = L"CMainDlg::HCWorkThreadProc",
     .logFailureFormat = tab_table_detail::kConvertFailure,
     .outputFormats = tab_table_detail::kRowFormats},
    {.kind = TabKind::Compress,
     .prefix = L"cc_",
     .pageOption = L"op_compress",
     .resultMessage = 2040,
     .dialogFilters = tab_table_detail::kCompressible,
     .acceptedEndings = tab_table_detail::kCompressEndings,
     .operation = EngineRequestKind::Compress,
     .rowSettings = true,
     .logFunction = L"CMainDlg::CCWorkThreadProc",
     .logFailureFormat = tab_table_detail::kCompressFailure,
     .outputFormats = tab_table_detail::kRowFormats},
};

inline constexpr std::size_t kTabCount = std::size(kTabTable);

// The tab's place in kTabTable, which is also its page of "conv_tab".
// Throws std::out_of_range for a value no tab has: asking after a tab that
// does not exist is a mistake in the caller, never an answer.
constexpr std::size_t IndexOf(TabKind tab)
{
    const auto index = static_cast<std::size_t>(static_cast<std::uint32_t>(tab));
    if (index >= kTabCount || kTabTable[index].kind != tab)
        throw std::out_of_range("no conversion tab has this kind");
    return index;
}

constexpr const TabRules& RulesOf(TabKind tab)
{
    return kTabTable[IndexOf(tab)];
}

static_assert(
    [] {
        for (std::size_t i = 0; i < kTabCount; ++i)
            if (static_cast<std::size_t>(kTabTable[i].kind) != i || kTabTable[i].outputFormats.empty())
                return false;
        return true;
    }(),
    "each tab sits at its own number and offers a format");
