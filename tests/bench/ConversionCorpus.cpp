/*
 * Builds the input images for the conversion benchmarks by running convert as a child process,
 * then starts the in-process ImageMagick. The first call to Get does all of this in the
 * constructor, in a fixed order: make a unique folder, generate the files, start the runtime. A
 * failed convert, folder creation or runtime start ends the process with status 1.
 */
#include "ConversionCorpus.h"

#include "ChildProcess.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

std::string TemporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

void Convert(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command{MagickProgram("convert")};
    command.insert(command.end(), arguments.begin(), arguments.end());
    if (RunProgram(command) != 0) {
        std::fprintf(stderr, "generating the corpus failed: convert %s ...\n", arguments.front().c_str());
        std::exit(1);
    }
}

// n copies of source, named "<folder>/<stem>-000.jpg" and on.
std::vector<std::string> Copies(const std::string& source, const std::string& folder, const char* stem, int n)
{
    std::vector<std::string> copies;
    for (int i = 0; i < n; ++i) {
        char name[48];
        // Zero padding keeps names in index order: stem "tiny" with i = 7 gives "/tiny-007.jpg".
        std::snprintf(name, sizeof name, "/%s-%03d.jpg", stem, i);
        copies.push_back(folder + name);
        std::filesystem::copy_file(source, copies.back());
    }
    return copies;
}

}  // namespace

std::string MagickProgram(const char* name)
{
    return std::string(PICTAVO_MAGICK_PROGRAMS) + "/" + name;
}

const ConversionCorpus& ConversionCorpus::Get()
{
    // Built on the first call and destroyed at normal exit, which removes the folder.
    static const ConversionCorpus corpus;
    return corpus;
}

ConversionCorpus::ConversionCorpus()
{
    std::string pattern = TemporaryFolder() + "/pictavo-bench-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    folder = pattern;
    outputFolder = folder + "/out";
    std::filesystem::create_directory(outputFolder);
    Generate();

    m_runtime = std::make_unique<MagickRuntime>();
    if (!m_runtime->IsReady()) {
        std::fprintf(stderr, "%s\n", m_runtime->Problem().c_str());
        std::exit(1);
    }
}

ConversionCorpus::~ConversionCorpus()
{
    // Reset by hand because members are otherwise destroyed after this body, when the folder would
    // already be gone.
    m_runtime.reset();
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which would terminate the program
    // from a destructor.
    std::filesystem::remove_all(folder, ignored);
}

void ConversionCorpus::Generate()
{
    std::fprintf(stderr, "generating the corpus in %s ...\n", folder.c_str());
    bigJpeg = folder + "/big.jpg";
    bigPng = folder + "/big.png";
    smallPng = folder + "/small.png";
    heic = folder + "/photo.heic";
    psd = folder + "/layers.psd";
    const std::string photoJpeg = folder + "/photo.jpg";
    const std::string smallJpeg = folder + "/small.jpg";
    const std::string tinyJpeg = folder + "/tiny.jpg";

    // A smooth fractal scaled up compresses like a photo rather than like noise.
    Convert({"-seed", "11", "-size", "1000x750", "plasma:fractal", "-resize", "400%", "-quality", "90", bigJpeg});
    Convert({bigJpeg, bigPng});
    // -resize keeps the aspect ratio; these boxes are all 4:3 like the 4000 x 3000 source, so the
    // sizes come out exact.
    Convert({bigJpeg, "-resize", "160x120", smallPng});
    Convert({bigJpeg, "-resize", "320x240", "-quality", "85", photoJpeg});
    Convert({bigJpeg, "-resize", "160x120", "-quality", "85", smallJpeg});
    Convert({bigJpeg, "-resize", "64x48", "-quality", "85", tinyJpeg});
    Convert({bigJpeg, "-resize", "1600x1200", "-quality", "80", heic});
    // The first image becomes the PSD's composite, the negated clone its layer.
    Convert({bigJpeg, "-resize", "2000x1500", "(", "+clone", "-negate", ")", psd});
    photoJpegs = Copies(photoJpeg, folder, "photo", 200);
    smallJpegs = Copies(smallJpeg, folder, "small", 200);
    tinyJpegs = Copies(tinyJpeg, folder, "tiny", 200);
    bigJpegs = Copies(bigJpeg, folder, "big", 8);
}
