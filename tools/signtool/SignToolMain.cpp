// pictavo-sign --key <private-key.pem> <file>...
//
// Appends an Ed25519 code signature to each file (replacing one it already
// has). The private key lives outside the repository; its file is named on
// the command line for every run.
#include "CodeSignature.h"
#include "SigningKeyFile.h"

#include "TextEncoding.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;

int Usage()
{
    std::fputs("usage: pictavo-sign --key <private-key.pem> <file>...\n", stderr);
    return kExitUsage;
}

const char* Describe(SignStatus status)
{
    switch (status) {
    case SignStatus::Signed:
        return "signed";
    case SignStatus::BadKey:
        return "the key is not an Ed25519 private key in PEM form";
    case SignStatus::Unreadable:
        return "cannot read the file";
    case SignStatus::WriteFailed:
        return "cannot write the signed file";
    }
    return "unknown failure";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || std::string_view(argv[1]) != "--key")
        return Usage();
    std::string pem;
    if (!ReadSigningKeyFile(argv[2], pem)) {
        std::fprintf(stderr, "pictavo-sign: cannot read key file %s\n", argv[2]);
        return kExitFailure;
    }
    int exitCode = 0;
    for (int i = 3; i < argc; ++i) {
        const SignStatus status = SignFile(platform::Utf8ToWide(argv[i]), pem);
        if (status != SignStatus::Signed) {
            std::fprintf(stderr, "pictavo-sign: %s: %s\n", argv[i], Describe(status));
            exitCode = kExitFailure;
        }
    }
    return exitCode;
}
