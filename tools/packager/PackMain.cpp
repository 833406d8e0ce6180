// pictavo-pack --key <private-key.pem> --version <version> --output <Update.zip> <build tree>
//
// Makes the signed update package the updater installs. The private key lives
// outside the repository and is named on the command line for every run.
#include "SigningKeyFile.h"
#include "UpdatePackageBuilder.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;
constexpr char kUsage[] =
    "usage: pictavo-pack --key <private-key.pem> --version <version> --output <Update.zip> <build tree>\n";

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 8 || std::string_view(argv[1]) != "--key" || std::string_view(argv[3]) != "--version" ||
        std::string_view(argv[5]) != "--output") {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    std::string pem;
    if (!ReadSigningKeyFile(argv[2], pem)) {
        std::fprintf(stderr, "pictavo-pack: cannot read key file %s\n", argv[2]);
        return kExitFailure;
    }
    const PackResult result = BuildUpdatePackage(argv[7], pem, argv[4], argv[6]);
    if (result.status != PackStatus::Packed) {
        std::fprintf(stderr, "pictavo-pack: %s: %s\n", result.entry.c_str(), DescribePackStatus(result.status));
        return kExitFailure;
    }
    return 0;
}
