#pragma once

#include "KitTypes.h"

#include <functional>
#include <string>
#include <vector>

// The system's file dialogs, modal over their owner. Each has a seam: a
// program (a headless test) may answer the dialogs itself instead.
namespace duikit {

struct TFileFilter {
    std::wstring name;     // what the user reads, e.g. "图片(*.*)"
    std::wstring pattern;  // e.g. "*.png" or "*.jpg;*.jpeg"
};

struct TOpenFileRequest {
    HWND owner = nullptr;
    std::wstring title;
    std::vector<TFileFilter> filters;
    std::wstring initialFolder;
    bool multiSelect = false;
};

// The chosen files: one folder (without a trailing separator) and the names
// in it, in the order the dialog gave them.
struct TOpenFileResult {
    std::wstring folder;
    std::vector<std::wstring> names;
};

struct TFolderRequest {
    HWND owner = nullptr;
    std::wstring title;
    std::wstring initialFolder;
};

// False when the user cancels.
bool ShowOpenFileDialog(const TOpenFileRequest& request, TOpenFileResult& result);
bool BrowseForFolder(const TFolderRequest& request, std::wstring& folder);

// A seam answers as the user would: the full paths chosen (or the folder);
// false for cancel. An empty function puts the real dialog back.
using OpenFileAnswer = std::function<bool(const TOpenFileRequest&, std::vector<std::wstring>& chosen)>;
using FolderAnswer = std::function<bool(const TFolderRequest&, std::wstring& chosen)>;
void SetOpenFileDialogAnswer(OpenFileAnswer answer);
void SetFolderDialogAnswer(FolderAnswer answer);

}  // namespace duikit
