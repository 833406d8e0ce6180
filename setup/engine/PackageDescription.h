#pragma once

#include <string>

// What the installer package says about itself: its "install.ini" (section
// "CONFIG") in the package folder, read anew on every call so that nothing is
// cached, and the values derived from it. Every key has a default, so a
// missing or unreadable file is not an error.
//
// The package folder and the parent name are process-wide and written once by
// the installer's start-up, before any other thread exists; the getters may be
// called from any thread afterwards.

// The folder that holds the installer; the running program's folder until set.
void SetPackageFolder(const std::wstring& folder);
std::wstring GetPackageFolder();

// The file name of the program that started the installer, without folder and
// ".exe"; empty when it could not be determined.
void SetParentName(const std::wstring& name);
std::wstring GetParentName();

// "appname", default "Pictavo".
std::wstring GetInstallAppName();
// "version_str", default "1.0.0.0".
std::wstring GetInstallVersionStr();
// "channel"; when empty, what follows the first "_" of the parent name; when
// still empty, "guanwan".
std::wstring GetInstallChannel();
std::wstring GetPublisherName();
// "ReportUrlBase", default empty: the report endpoint up to and including the
// start of its query, since the report's own parameters begin with "&". Read
// with room for a whole URL rather than the 127 characters of the other keys.
std::wstring GetReportUrlBase();
// The installer window's title, by which a second installer finds the first.
std::wstring GetSetupTitle();
