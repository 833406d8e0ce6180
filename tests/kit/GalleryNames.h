#pragma once

// Every named control of skins/Gallery/gallery.xml.
inline constexpr const wchar_t* kGalleryControlNames[] = {
    L"root",      L"caption_bar", L"logo",        L"title",     L"closeBtn",       L"page_bar",
    L"op_basic",  L"op_more",     L"pages",       L"page_basic", L"label_cjk",     L"label_ellipsis",
    L"text_wrap", L"btn_ok",      L"btn_disabled", L"ck_agree", L"radio_png",      L"radio_jpg",
    L"radio_bmp", L"float_box",   L"float_label", L"page_more", L"label_more",
};
