#pragma once

// Every named control of skins/Gallery/gallery.xml.
inline constexpr const wchar_t* kGalleryControlNames[] = {
    L"root",           L"caption_bar", L"logo",        L"title",        L"closeBtn",    L"page_bar",
    L"op_basic",       L"op_more",     L"pages",       L"page_all",     L"column_left", L"label_cjk",
    L"label_ellipsis", L"text_wrap",   L"btn_ok",      L"btn_disabled", L"ck_agree",    L"radio_png",
    L"radio_jpg",      L"radio_bmp",   L"label_path",  L"edit_num",     L"combo_fmt",   L"progress",
    L"slider",         L"float_box",   L"float_label", L"column_right", L"list_files",  L"header_name",
    L"header_state",   L"row_a",       L"row_b",       L"row_b_name",   L"row_b_del",   L"rich_agreement",
    L"page_more",      L"label_more",
};
