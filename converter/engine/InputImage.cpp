/*
 * Opens the path once and recognises the picture by its first 12 bytes, through the same
 * descriptor that ImageMagick is later pointed at. Open has to succeed before MagickName is used,
 * because that name joins the format and the descriptor Open stored. The destructor closes the
 * descriptor, so a name works only while its object lives.
 */
#include "InputImage.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr std::size_t kSignatureBytes = 12;

struct Signature {
    std::size_t offset;
    std::string_view bytes;
    const char* format;
};

const Signature kSignatures[] = {
    {0, std::string_view("\x89PNG\r\n\x1a\n", 8), "PNG"},
    {0, std::string_view("\xff\xd8\xff", 3), "JPEG"},
    {0, "BM", "BMP"},
    {0, "8BPS", "PSD"},
};

// HEIF files start with an "ftyp" box naming their brand; these brands hold
// HEVC pictures, which is what the HEIC reader decodes.
const std::string_view kHeicBrands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1"};

// A head shorter than a signature gives a shorter substr and compares unequal. With offsets of 0,
// substr does not throw even on an empty head.
const char* FormatOf(std::string_view head)
{
    for (const Signature& signature : kSignatures) {
        if (head.substr(signature.offset, signature.bytes.size()) == signature.bytes)
            return signature.format;
    }
    // The box type sits at bytes 4 to 7 and the major brand at 8 to 11, so "ftypheic" from byte 4
    // gives HEIC.
    if (head.size() >= kSignatureBytes && head.substr(4, 4) == "ftyp") {
        for (std::string_view brand : kHeicBrands)
            if (head.substr(8, 4) == brand)
                return "HEIC";
    }
    return nullptr;
}

std::string ErrnoText(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

}  // namespace

InputImage::InputImage(std::string path) : m_path(std::move(path)) {}

InputImage::~InputImage()
{
    if (m_file >= 0)
        close(m_file);
}

bool InputImage::Open(std::string& reason, ImageFailure& failure)
{
    // Stands for each early return until the signature check replaces it.
    failure = ImageFailure::Unreadable;
    // Non-blocking, so that a named pipe or a device does not hold the worker
    // before it is refused below.
    m_file = open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_file < 0) {
        reason = "unable to open `" + m_path + "': " + ErrnoText(errno);
        return false;
    }
    struct stat info {};
    // Asks the descriptor, not the path, so a file renamed into place meanwhile cannot be the one
    // checked.
    if (fstat(m_file, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = "`" + m_path + "' is not a regular file";
        return false;
    }
    char head[kSignatureBytes] = {};
    const ssize_t count = pread(m_file, head, sizeof head, 0);
    if (count < 0) {
        reason = "unable to read `" + m_path + "': " + ErrnoText(errno);
        return false;
    }
    // Passes only the bytes read, so the zero padding of a short file is not compared.
    m_format = FormatOf(std::string_view(head, static_cast<std::size_t>(count)));
    if (!m_format) {
        failure = ImageFailure::NotAnImage;
        reason =
            count == 0 ? "`" + m_path + "' is empty" : "`" + m_path + "' is not a PNG, JPEG, BMP, PSD or HEIC picture";
        return false;
    }
    failure = ImageFailure::None;
    return true;
}

std::string InputImage::DescriptorPath() const
{
    return "/proc/self/fd/" + std::to_string(m_file);
}

std::string InputImage::MagickName() const
{
    std::string name = std::string(m_format) + ":" + DescriptorPath();
    if (std::strcmp(m_format, "PSD") == 0)
        name += "[0]";
    return name;
}
