#pragma once

#include "CurlResult.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

// The account picture shown in the title bar and the user center: a PNG file
// named after the account. It comes from an address the service's page
// names, so nothing of it is trusted: it replaces the file only once it has
// arrived whole and proved to be a small PNG.

inline constexpr std::int64_t kMaxAccountPictureBytes = 2 * 1024 * 1024;
inline constexpr std::uint32_t kMaxAccountPictureSide = 1024;

// Empty when bytes are a whole PNG of at most kMaxAccountPictureBytes and
// kMaxAccountPictureSide pixels a side; otherwise why not.
std::string CheckAccountPicture(std::string_view bytes);

// Where account pictures live: the program folder, or for an installation
// this user may not write to, "Pictavo" in the user's data folder (created
// when missing).
std::wstring AccountPictureFolder(const std::wstring& programFolder);

// folder + "/" + account + ".png"; empty when the account is no plain file
// name (IsPlainFileName), so no file is ever written, read or deleted for it.
std::wstring AccountPicturePath(const std::wstring& folder, const std::wstring& account);

// The "bkimage" of a control showing the picture at path in a side x side
// square from its top-left: "file='<path>' dest='0,0,side,side'", quoted with
// whichever quote the path lacks; empty when it holds both.
std::wstring PictureImageAttribute(const std::wstring& path, int side);

// Downloads the picture at url beside target under a hidden random name and
// moves it onto target only when CheckAccountPicture accepts it; otherwise
// target stays as it was. Code 200 on success. The download ends early, and
// leaves nothing, once *stop becomes true. Blocking: for worker threads.
CurlResult FetchAccountPicture(const std::string& url, const std::string& target, const std::atomic<bool>* stop);
