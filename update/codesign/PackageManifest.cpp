/*
 * Turns a package's file list into text and back, and parses a signed one only after its signature
 * has been checked. ReadSignedManifest verifies the whole input, cuts off the trailer and hands
 * the rest to ParseManifest, which splits it into lines and takes each file line apart word by
 * word. Any refusal on the way down ends the whole parse with an empty result. ComposeManifest
 * writes the order that ParseManifest demands, and Find depends on that same order for its binary
 * search.
 */
#include "PackageManifest.h"

#include "CaseFold.h"
#include "ConfigFile.h"
#include "UpdateHandOff.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr std::string_view kHeader = "PictavoPackage 1";
constexpr std::string_view kVersionPrefix = "version ";
constexpr std::size_t kMaxVersionChars = 64;
// A digit's index is its value. Only lower case is listed, so a digest in upper case is refused.
constexpr char kHexDigits[] = "0123456789abcdef";

bool IsPlainComponent(std::string_view component)
{
    // The empty component stands for a leading, trailing or doubled slash, so "/a", "a/" and
    // "a//b" all fail here.
    if (component.empty() || component == "." || component == "..")
        return false;
    return std::none_of(component.begin(), component.end(), [](char ch) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
        // characters without this cast.
        const auto byte = static_cast<unsigned char>(ch);
        return byte < 0x20 || byte == 0x7f || ch == '\\';
    });
}

std::vector<std::string_view> Components(std::string_view path)
{
    // Never comes back empty: "" gives one empty part and "a/" gives "a" and "". The parts point
    // into the caller's text.
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t slash = path.find('/');
        parts.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos)
            return parts;
        path.remove_prefix(slash + 1);
    }
}

bool SameIgnoringCase(std::string_view text, std::string_view name)
{
    return platform::Utf8EqualsIgnoringCase(text, name);
}

// Splits off the text up to the next blank.
std::string_view TakeWord(std::string_view& line)
{
    const std::size_t blank = line.find(' ');
    const std::string_view word = line.substr(0, blank);
    // After the last word the line is empty, so a further call yields an empty word, which the
    // field parsers refuse.
    line = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    return word;
}

std::optional<mode_t> ParseMode(std::string_view word)
{
    if (word == "0755")
        return kProgramMode;
    if (word == "0644")
        return kDataMode;
    return std::nullopt;
}

std::optional<std::uint64_t> ParseSize(std::string_view word)
{
    std::uint64_t value = 0;
    // Each number has one spelling: "0" passes, "" and "007" do not.
    if (word.empty() || (word.size() > 1 && word[0] == '0'))
        return std::nullopt;
    // Accepts no sign or leading blank and reports a value beyond 64 bits; the end check below
    // refuses a tail, as in "12x".
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size())
        return std::nullopt;
    return value;
}

std::optional<Sha256Digest> ParseDigest(std::string_view word)
{
    Sha256Digest digest{};
    if (word.size() != digest.size() * 2)
        return std::nullopt;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char* at = std::find(kHexDigits, kHexDigits + 16, word[i]);
        if (at == kHexDigits + 16)
            return std::nullopt;
        // Two digits fill one byte, high half first: for "a3" the byte goes from 0 to 0x0a, then
        // to 0xa3.
        digest[i / 2] = static_cast<unsigned char>(digest[i / 2] << 4 | (at - kHexDigits));
    }
    return digest;
}

std::optional<ManifestFile> ParseFileLine(std::string_view line)
{
    // Each TakeWord shortens the line, so these three statements must keep the order of the
    // fields. What remains is the path, blanks included.
    const std::optional<mode_t> mode = ParseMode(TakeWord(line));
    const std::optional<std::uint64_t> size = ParseSize(TakeWord(line));
    const std::optional<Sha256Digest> digest = ParseDigest(TakeWord(line));
    if (!mode || !size || !digest || !IsSafePackagePath(line) || IsReservedPackagePath(line))
        return std::nullopt;
    return ManifestFile{std::string(line), *size, *digest, *mode};
}

}  // namespace

const ManifestFile* PackageManifest::Find(std::string_view path) const
{
    // Needs files sorted by path, as ParseManifest leaves them. The search stops at the first path
    // not below the wanted one, so equality is still tested: "b" among "a" and "c" lands on "c"
    // and gives null. The pointer is good only while files is unchanged.
    const auto at =
        std::lower_bound(files.begin(), files.end(), path,
                         [](const ManifestFile& file, std::string_view wanted) { return file.path < wanted; });
    return at != files.end() && at->path == path ? &*at : nullptr;
}

bool IsSafePackagePath(std::string_view path)
{
    if (path.empty() || path.size() > kMaxPackagePathBytes)
        return false;
    const std::vector<std::string_view> parts = Components(path);
    return parts.size() <= kMaxPackagePathDepth && std::all_of(parts.begin(), parts.end(), IsPlainComponent);
}

bool IsReservedPackagePath(std::string_view path)
{
    const std::vector<std::string_view> parts = Components(path);
    // Testing the first component covers the folder itself and everything below it.
    if (SameIgnoringCase(parts.front(), kUpdateFolderName))
        return true;
    // These names are reserved at the top level only; "data/config.ini" is allowed.
    if (parts.size() == 1 && (SameIgnoringCase(path, kConfigFileName) || SameIgnoringCase(path, kManifestEntryName)))
        return true;
    // This folder name is refused at any depth.
    return std::any_of(parts.begin(), parts.end(),
                       [](std::string_view part) { return SameIgnoringCase(part, kPrivateUpdaterFolderName); });
}

bool IsWellFormedVersion(std::string_view version)
{
    return !version.empty() && version.size() <= kMaxVersionChars &&
           std::all_of(version.begin(), version.end(), [](char ch) {
               // With blanks and line breaks excluded, a version cannot spill into another
               // manifest line.
               return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '.' ||
                      ch == '-' || ch == '_';
           });
}

std::string ComposeManifest(const PackageManifest& manifest)
{
    // Sorting pointers leaves the caller's manifest in its own order and copies no entries.
    // Nothing is validated here: an unsafe or repeated path gives text that ParseManifest refuses.
    std::vector<const ManifestFile*> files;
    for (const ManifestFile& file : manifest.files)
        files.push_back(&file);
    std::sort(files.begin(), files.end(),
              [](const ManifestFile* a, const ManifestFile* b) { return a->path < b->path; });
    std::string text = std::string(kHeader) + "\n" + std::string(kVersionPrefix) + manifest.version + "\n";
    for (const ManifestFile* file : files) {
        text += file->mode == kProgramMode ? "0755 " : "0644 ";
        text += std::to_string(file->size) + " ";
        for (const unsigned char byte : file->sha256) {
            text += kHexDigits[byte >> 4];
            text += kHexDigits[byte & 0xf];
        }
        text += " " + file->path + "\n";
    }
    return text;
}

std::optional<PackageManifest> ParseManifest(std::string_view text)
{
    if (text.size() > kMaxManifestBytes || text.empty() || text.back() != '\n')
        return std::nullopt;
    // Otherwise the split would end with an empty line, which would be refused as a file entry.
    text.remove_suffix(1);
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    // The first test guards the subtraction, which would wrap around with fewer than two lines.
    // Exactly two lines are accepted as a package without files.
    if (lines.size() < 2 || lines.size() - 2 > kMaxManifestFiles || lines[0] != kHeader ||
        !lines[1].starts_with(kVersionPrefix))
        return std::nullopt;
    PackageManifest manifest;
    manifest.version = std::string(lines[1].substr(kVersionPrefix.size()));
    if (!IsWellFormedVersion(manifest.version))
        return std::nullopt;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        std::optional<ManifestFile> file = ParseFileLine(lines[i]);
        // Listed in strictly rising order, so no path comes twice.
        if (!file || (!manifest.files.empty() && manifest.files.back().path >= file->path))
            return std::nullopt;
        manifest.files.push_back(std::move(*file));
    }
    return manifest;
}

ManifestStatus ReadSignedManifest(std::string_view signedBytes, const SignerKey& signer, PackageManifest& manifest)
{
    switch (VerifyContents(signedBytes, signer)) {
    case SignatureStatus::Valid:
        break;
    case SignatureStatus::OtherSigner:
        return ManifestStatus::OtherSigner;
    case SignatureStatus::BadSignature:
        return ManifestStatus::BadSignature;
    default:
        return ManifestStatus::Unsigned;
    }
    // The subtraction relies on Valid meaning that a full trailer ends the input.
    const std::optional<PackageManifest> parsed =
        ParseManifest(signedBytes.substr(0, signedBytes.size() - kTrailerSize));
    if (!parsed)
        return ManifestStatus::Malformed;
    // Written only on success; every other status leaves the caller's manifest as it was.
    manifest = *parsed;
    return ManifestStatus::Valid;
}
