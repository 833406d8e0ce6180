/*
 * Fetches an account's picture, checks that it is a complete PNG of limited size and puts it in
 * place, and also works out where such pictures live and how a control's image attribute names
 * them. A download lands in a hidden file beside the target, is read back and checked, and is
 * renamed onto the target only if nothing was wrong, so a refused one leaves the previous picture
 * as it was. The check looks at the header and the ending; it does not decode pixels.
 */
#include "AccountPicture.h"

#include "ClusterCurl.h"
#include "FileUtils.h"
#include "InstallManifest.h"
#include "SignInData.h"
#include "SpecialFolders.h"
#include "StringUtils.h"

#include <zlib.h>

#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
// Length, type and CRC of the empty chunk that ends every PNG.
constexpr std::string_view kPngEnd("\0\0\0\0IEND\xae\x42\x60\x82", 12);
// Width and height at four bytes each, then five single-byte fields.
constexpr size_t kHeaderChunkBytes = 13;

// The caller must make sure that four bytes exist from `at` on. The highest byte comes first: 00
// 00 04 00 gives 1024.
std::uint32_t BigEndian32(std::string_view bytes, size_t at)
{
    std::uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// For "/a/b.png" this gives "/a/.b.png." followed by 16 hexadecimal digits, which with the closing
// null fill the 17 characters of the tag. Staying in the target's folder keeps both names on one
// file system, as rename requires.
std::string HiddenNameFor(const std::string& target)
{
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::random_device random;
    char tag[17];
    std::snprintf(tag, sizeof tag, "%08x%08x", random(), random());
    return folder + "." + name + "." + tag;
}

// A picture in the installation folder is the installation's from now on, so
// uninstalling takes it along; elsewhere (the user's data folder) the folder
// has no manifest and nothing is recorded. A failure leaves the picture
// behind at uninstallation, no more.
void RecordInInstallation(const std::string& picture)
{
    const auto slash = picture.rfind('/');
    // Without a slash the folder is the current one, and npos + 1 wraps to 0, so the substr below
    // yields the whole name.
    const std::string folder = slash == std::string::npos ? std::string(".") : picture.substr(0, slash);
    (void)AddToInstallManifest(AnsiToWide(folder), {picture.substr(slash + 1)});
}

// The whole file, refusing a link planted at the name.
bool ReadWhole(const std::string& path, std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[64 * 1024];
    ssize_t got = 0;
    // Reading stops once more than the limit is held. That excess is enough for
    // CheckAccountPicture to refuse the size, and a huge file is not pulled into memory.
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0 &&
           bytes.size() <= static_cast<size_t>(kMaxAccountPictureBytes))
        bytes.append(buffer, static_cast<size_t>(got));
    ::close(fd);
    return got >= 0;
}

}  // namespace

// Returns an empty text for an acceptable picture and the reason otherwise.
std::string CheckAccountPicture(std::string_view bytes)
{
    if (bytes.size() > static_cast<size_t>(kMaxAccountPictureBytes))
        return "larger than 2 MiB";
    // 8 bytes of signature, 8 of length and type, 13 of data and 4 of CRC make 33; with the
    // 12-byte ending, anything under 45 bytes is refused. The fixed offsets below rely on this
    // check.
    const size_t headerEnd = kPngSignature.size() + 8 + kHeaderChunkBytes + 4;
    if (bytes.size() < headerEnd + kPngEnd.size() || bytes.substr(0, kPngSignature.size()) != kPngSignature)
        return "not a PNG";
    const std::string_view header = bytes.substr(kPngSignature.size());
    if (BigEndian32(header, 0) != kHeaderChunkBytes || header.substr(4, 4) != "IHDR")
        return "not a PNG";
    const auto* typeAndData = reinterpret_cast<const Bytef*>(header.data() + 4);
    // A PNG chunk's CRC covers its type and data but not its length: 17 bytes from offset 4, with
    // the stored value following at offset 21.
    if (crc32(0, typeAndData, 4 + kHeaderChunkBytes) != BigEndian32(header, 8 + kHeaderChunkBytes))
        return "damaged PNG header";
    const std::uint32_t width = BigEndian32(header, 8);
    const std::uint32_t height = BigEndian32(header, 12);
    if (width == 0 || height == 0 || width > kMaxAccountPictureSide || height > kMaxAccountPictureSide)
        return "larger than 1024 x 1024 pixels";
    // The ending must be the very last bytes, so a download cut short is refused, and so is one
    // with anything after its end.
    if (bytes.substr(bytes.size() - kPngEnd.size()) != kPngEnd)
        return "incomplete PNG";
    return {};
}

std::wstring AccountPictureFolder(const std::wstring& programFolder)
{
    if (PathExistsLong(programFolder, 2) == 0)
        return programFolder;
    const std::wstring folder = JoinPath(platform::GetUserDataFolder(), L"Pictavo");
    CreateDirectoryTree(folder);
    return folder;
}

// An account name that cannot serve as a file name gives an empty path, which callers have to
// check for.
std::wstring AccountPicturePath(const std::wstring& folder, const std::wstring& account)
{
    return IsPlainFileName(account) ? JoinPath(folder, account + L".png") : std::wstring();
}

// Nothing is escaped, so the quote must be one the path does not contain: single by default,
// double if the path has an apostrophe, and an empty result if it has both. For /a/b.png and side
// 32 the text is file='/a/b.png' dest='0,0,32,32'.
std::wstring PictureImageAttribute(const std::wstring& path, int side)
{
    const bool single = path.find(L'\'') == std::wstring::npos;
    if (!single && path.find(L'"') != std::wstring::npos)
        return {};
    const wchar_t quote = single ? L'\'' : L'"';
    const std::wstring size = std::to_wstring(side);
    return std::wstring(L"file=") + quote + path + quote + L" dest=" + quote + L"0,0," + size + L"," + size + quote;
}

CurlResult FetchAccountPicture(const std::string& url, const std::string& target, const std::atomic<bool>* stop)
{
    const std::string hidden = HiddenNameFor(target);
    const auto slash = hidden.rfind('/');
    ClusterCurl curl;
    curl.SetMaxReceiveBytes(kMaxAccountPictureBytes);
    curl.SetStopFlag(stop);
    CurlResult result =
        curl.downloadFile(url, slash == std::string::npos ? "." : hidden.substr(0, slash), hidden.substr(slash + 1));
    if (result.code != 200)
        return result;
    std::string bytes;
    std::string problem = ReadWhole(hidden, bytes) ? CheckAccountPicture(bytes) : "cannot read the download";
    // The flag may have been raised after the transfer finished; this is the last look at it
    // before the old picture is replaced.
    if (problem.empty() && stop && stop->load())
        problem = "stopped";
    // The rename swaps the file in one step, so someone opening the target sees either the old
    // picture or the new one, not a partial file.
    if (problem.empty() && std::rename(hidden.c_str(), target.c_str()) != 0)
        problem = "cannot replace " + target;
    if (!problem.empty()) {
        std::remove(hidden.c_str());
        // The download itself ended with 200, so the code is replaced by -1 to keep a refused
        // picture from passing as a success.
        return {-1, "account picture refused: " + problem};
    }
    // Only now does the file exist under its final name, the one the manifest has to list.
    RecordInInstallation(target);
    return result;
}
