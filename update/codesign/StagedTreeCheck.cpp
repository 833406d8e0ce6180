/*
 * Walks a staged folder and collects every entry that may not be installed. The signer is read
 * once from the given executable, then each entry other than a real folder goes through
 * IsAcceptedFile, which decides by file type, name and content whether a signature is needed.
 */
#include "StagedTreeCheck.h"

#include "CodeSignature.h"
#include "FileDigest.h"

#include "CaseFold.h"
#include "TextEncoding.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool EndsWithIgnoringCase(const std::wstring& text, std::wstring_view suffix)
{
    return text.size() >= suffix.size() &&
           platform::EqualsIgnoringCase(std::wstring_view(text).substr(text.size() - suffix.size()), suffix);
}

// Links and special files are refused without being opened: a link could point
// at a signed file elsewhere, and opening a FIFO would block.
bool IsAcceptedFile(const fs::directory_entry& entry, const SignerKey& signer)
{
    std::error_code error;
    if (!fs::is_regular_file(entry.symlink_status(error)) || error)
        return false;
    // The name is tested first, so content is read only for files whose name does not already call
    // for a signature.
    if (!NeedsCodeSignature(platform::Utf8ToWide(entry.path().filename().string())) &&
        !IsElfFile(entry.path().string()))
        return true;
    return VerifyFile(platform::Utf8ToWide(entry.path().string()), signer) == SignatureStatus::Valid;
}

}  // namespace

bool NeedsCodeSignature(const std::wstring& fileName)
{
    return EndsWithIgnoringCase(fileName, L".exe") || EndsWithIgnoringCase(fileName, L".dll") ||
           EndsWithIgnoringCase(fileName, L".so");
}

bool VerifyStagedTree(const std::wstring& folder, const std::wstring& signerExecutable,
                      std::vector<std::wstring>& rejected)
{
    // Cleared before anything can fail, so false with an empty list means that the signer or the
    // walk failed.
    rejected.clear();
    const std::optional<SignerKey> signer = ReadSigner(signerExecutable);
    if (!signer)
        return false;

    std::error_code error;
    fs::recursive_directory_iterator walk(platform::WideToUtf8(folder), error);
    if (error)
        return false;
    for (; walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        const fs::directory_entry& entry = *walk;
        std::error_code statusError;
        // is_directory follows links, so a link to a folder needs the second test to reach
        // IsAcceptedFile, where it is refused.
        if (entry.is_directory(statusError) && !entry.is_symlink(statusError))
            continue;
        const std::wstring path = platform::Utf8ToWide(entry.path().string());
        if (!IsAcceptedFile(entry, *signer))
            rejected.push_back(path);
    }
    // A failed increment ends the loop like a finished walk; only error tells them apart.
    return !error && rejected.empty();
}
