// Feeds arbitrary bytes to CZipManager as an archive and extracts it into a
// scratch folder. Besides the sanitizers' checks it traps when a cleaned name
// could leave the extraction folder or when anything appears beside it.
#include "CZipManager.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Bounds the name checks for one input, so an archive with a huge number of entries does not spend
// its run here.
constexpr int kMaxNamesChecked = 256;

fs::path MakeScratchFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zip-fuzz-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs the string's writable buffer.
    if (!mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

const fs::path& ScratchFolder()
{
    // Made once per process and shared by all inputs, which is why each run has to clear its
    // output.
    static const fs::path folder = MakeScratchFolder();
    return folder;
}

void TrapUnless(bool condition)
{
    if (!condition)
        std::abort();
}

bool CouldLeaveBase(const std::wstring& name)
{
    // "a/../b" is caught, while "a..b/c" passes because its dots are not a path step of their own.
    return name.starts_with(L'/') || name.starts_with(L"../") || name.find(L"/../") != std::wstring::npos ||
           name.find(L'\\') != std::wstring::npos;
}

void Exercise(CZipManager& manager, const fs::path& output)
{
    int count = 0;
    TrapUnless(manager.GetItemCount(count) && count >= 0);
    for (int index = 0; index < count && index < kMaxNamesChecked; ++index) {
        std::wstring name;
        if (manager.GetItemName(index, name))
            TrapUnless(!CouldLeaveBase(name));
    }
    TrapUnless(manager.SetUnzipDir(output.wstring().c_str()));
    // Damaged input may fail here, so the results are ignored.
    manager.UnzipAll();
    manager.UnzipItemByName(L"a.txt", L"by-name.txt");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path& scratch = ScratchFolder();
    const fs::path archive = scratch / "input.zip";
    const fs::path output = scratch / "out";
    {
        // The block closes the stream, so all bytes are written out before the archive is opened.
        std::ofstream file(archive, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        CZipManager manager;
        if (manager.Open(archive.wstring().c_str(), nullptr))
            Exercise(manager, output);
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch))
        TrapUnless(entry.path() == archive || entry.path() == output);
    // The error_code form keeps a missing output folder from throwing.
    std::error_code ignored;
    fs::remove_all(output, ignored);
    return 0;
}
