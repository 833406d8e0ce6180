#include "LibraryCheck.h"

#include "Process.h"
#include "StringUtils.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <elf.h>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The system's dynamic loaders by the kind of file they load. Only these are
// ever run: a file's own interpreter entry picks one of them, never a program
// of its choosing, since the check must not run anything from the payload.
struct SystemLoader {
    unsigned char elfClass;
    std::uint16_t machine;
    const char* path;
};
constexpr SystemLoader kSystemLoaders[] = {
    {ELFCLASS64, EM_X86_64, "/lib64/ld-linux-x86-64.so.2"},
    {ELFCLASS64, EM_AARCH64, "/lib/ld-linux-aarch64.so.1"},
    {ELFCLASS32, EM_386, "/lib/ld-linux.so.2"},
    {ELFCLASS32, EM_ARM, "/lib/ld-linux-armhf.so.3"},
};

struct ElfFacts {
    unsigned char elfClass = 0;
    std::uint16_t machine = 0;
    bool dynamic = false;     // has a dynamic section: something to resolve
    std::string interpreter;  // PT_INTERP, empty for a library
};

template <typename Header, typename ProgramHeader>
std::optional<ElfFacts> ReadElfAs(std::ifstream& file, unsigned char elfClass)
{
    Header header{};
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(&header), sizeof header))
        return std::nullopt;
    if (header.e_type != ET_EXEC && header.e_type != ET_DYN)
        return std::nullopt;
    if (header.e_phentsize != sizeof(ProgramHeader))
        return std::nullopt;
    ElfFacts facts;
    facts.elfClass = elfClass;
    facts.machine = header.e_machine;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        ProgramHeader segment{};
        file.seekg(static_cast<std::streamoff>(header.e_phoff + i * sizeof segment));
        if (!file.read(reinterpret_cast<char*>(&segment), sizeof segment))
            return std::nullopt;
        if (segment.p_type == PT_DYNAMIC)
            facts.dynamic = true;
        if (segment.p_type == PT_INTERP && segment.p_filesz > 0 && segment.p_filesz < 4096) {
            std::string path(segment.p_filesz, '\0');
            file.seekg(static_cast<std::streamoff>(segment.p_offset));
            if (file.read(path.data(), static_cast<std::streamsize>(path.size())))
                facts.interpreter = path.c_str();  // up to its terminating zero
        }
    }
    return facts;
}

// What the loader needs to know of a file; nothing for a file that is not an
// ELF program or library of this machine's byte order.
std::optional<ElfFacts> ReadElf(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    unsigned char ident[EI_NIDENT] = {};
    if (!file.read(reinterpret_cast<char*>(ident), sizeof ident))
        return std::nullopt;
    if (std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return std::nullopt;
    const unsigned char nativeData = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
    if (ident[EI_DATA] != nativeData)
        return std::nullopt;
    if (ident[EI_CLASS] == ELFCLASS64)
        return ReadElfAs<Elf64_Ehdr, Elf64_Phdr>(file, ELFCLASS64);
    if (ident[EI_CLASS] == ELFCLASS32)
        return ReadElfAs<Elf32_Ehdr, Elf32_Phdr>(file, ELFCLASS32);
    return std::nullopt;
}

std::optional<std::string> LoaderFor(const ElfFacts& facts)
{
    for (const SystemLoader& loader : kSystemLoaders) {
        if (facts.interpreter == loader.path && access(loader.path, X_OK) == 0)
            return loader.path;
    }
    for (const SystemLoader& loader : kSystemLoaders) {
        if (loader.elfClass == facts.elfClass && loader.machine == facts.machine && access(loader.path, X_OK) == 0)
            return loader.path;
    }
    return std::nullopt;
}

// In tracing mode the loader resolves every needed library as starting the
// file would, lists them and stops before any code of the file runs (what the
// system's ldd does for its own loaders). Unresolved ones read
// "\t<soname> => not found". The loader's "--list" option would do the same
// but stops at the first library it cannot find.
std::vector<std::string> UnresolvedLibraries(const std::string& loader, const fs::path& file)
{
    // Absolute, so that a file name beginning with "-" is never taken for an option.
    const std::string target = fs::absolute(file).string();
    std::string listing;
    int exitCode = 0;
    if (!platform::RunProgramCapturingOutput({loader, target}, listing, exitCode, {"LD_TRACE_LOADED_OBJECTS=1"})
             .started())
        return {};
    std::vector<std::string> missing;
    std::istringstream lines(listing);
    std::string line;
    constexpr std::string_view kNotFound = " => not found";
    while (std::getline(lines, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.size() < start + kNotFound.size() || !line.ends_with(kNotFound))
            continue;
        missing.push_back(line.substr(start, line.size() - kNotFound.size() - start));
    }
    return missing;
}

// "<soname> <package>" per line; blank lines and "#" comments are passed over.
std::map<std::string, std::string> ReadRequires(const fs::path& requiresFile)
{
    std::map<std::string, std::string> packages;
    std::ifstream file(requiresFile);
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string soname, package;
        if (!(fields >> soname >> package) || soname.front() == '#')
            continue;
        packages.emplace(soname, package);
    }
    return packages;
}

}  // namespace

MissingLibraries FindMissingLibraries(const fs::path& payloadFolder, const fs::path& requiresFile)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(payloadFolder, error)) {
        // A link names a file that is checked under its own name.
        std::error_code typeError;
        if (entry.symlink_status(typeError).type() == fs::file_type::regular)
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());

    std::set<std::string> libraries;
    for (const fs::path& file : files) {
        const std::optional<ElfFacts> facts = ReadElf(file);
        if (!facts || !facts->dynamic)
            continue;
        const std::optional<std::string> loader = LoaderFor(*facts);
        if (!loader)
            continue;
        for (std::string& soname : UnresolvedLibraries(*loader, file))
            libraries.insert(std::move(soname));
    }

    const std::map<std::string, std::string> known = ReadRequires(requiresFile);
    std::set<std::string> packages;
    for (const std::string& soname : libraries) {
        if (const auto found = known.find(soname); found != known.end())
            packages.insert(found->second);
    }
    return {{libraries.begin(), libraries.end()}, {packages.begin(), packages.end()}};
}

std::wstring DescribeMissingLibraries(const MissingLibraries& missing)
{
    if (missing.empty())
        return {};
    std::wstring text = L"缺少运行所需的系统库：";
    for (const std::string& soname : missing.libraries)
        text += L"\n" + AnsiToWide(soname);
    if (!missing.packages.empty()) {
        text += L"\n请先安装：apt-get install";
        for (const std::string& package : missing.packages)
            text += L" " + AnsiToWide(package);
    }
    return text;
}
