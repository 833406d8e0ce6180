// Packs a skin folder into a zip for embedding. The output depends only on
// the files' names and bytes: names sorted, one fixed time stamp, no extra
// fields, so the same skin always gives the same zip.
#include <minizip/zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> SortedFiles(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            names.push_back(fs::relative(entry.path(), folder).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

bool AddFile(zipFile zip, const fs::path& folder, const std::string& name)
{
    std::ifstream in(folder / name, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
        return false;
    zip_fileinfo info{};
    info.tmz_date = tm_zip{0, 0, 0, 1, 0, 2000};
    if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 0) != ZIP_OK)
        return false;
    const bool written =
        bytes.empty() || zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <output.zip> <skin folder>\n", argv[0]);
        return 2;
    }
    const fs::path folder = argv[2];
    zipFile zip = zipOpen64(argv[1], APPEND_STATUS_CREATE);
    if (!zip) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    bool ok = true;
    for (const std::string& name : SortedFiles(folder)) {
        if (AddFile(zip, folder, name))
            continue;
        std::fprintf(stderr, "cannot pack %s\n", name.c_str());
        ok = false;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok ? 0 : 1;
}
