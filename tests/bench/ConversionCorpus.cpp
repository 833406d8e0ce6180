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
    std::vector<std::string> command{"convert"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    if (RunProgram(command) != 0) {
        std::fprintf(stderr, "generating the corpus failed: convert %s ...\n", arguments.front().c_str());
        std::exit(1);
    }
}

}  // namespace

const ConversionCorpus& ConversionCorpus::Get()
{
    static const ConversionCorpus corpus;
    return corpus;
}

ConversionCorpus::ConversionCorpus()
{
    std::string pattern = TemporaryFolder() + "/pictavo-bench-XXXXXX";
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
    m_runtime.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void ConversionCorpus::Generate()
{
    std::fprintf(stderr, "generating the corpus in %s ...\n", folder.c_str());
    bigJpeg = folder + "/big.jpg";
    smallPng = folder + "/small.png";
    heic = folder + "/photo.heic";
    psd = folder + "/layers.psd";
    const std::string smallJpeg = folder + "/small.jpg";
    const std::string tinyJpeg = folder + "/tiny.jpg";

    // A smooth fractal scaled up compresses like a photo rather than like noise.
    Convert({"-seed", "11", "-size", "1000x750", "plasma:fractal", "-resize", "400%", "-quality", "90", bigJpeg});
    Convert({bigJpeg, "-resize", "160x120", smallPng});
    Convert({bigJpeg, "-resize", "160x120", "-quality", "85", smallJpeg});
    Convert({bigJpeg, "-resize", "64x48", "-quality", "85", tinyJpeg});
    Convert({bigJpeg, "-resize", "1600x1200", "-quality", "80", heic});
    Convert({bigJpeg, "-resize", "2000x1500", "(", "+clone", "-negate", ")", psd});
    for (int i = 0; i < 200; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/small-%03d.jpg", i);
        smallJpegs.push_back(folder + name);
        std::filesystem::copy_file(smallJpeg, smallJpegs.back());
        std::snprintf(name, sizeof name, "/tiny-%03d.jpg", i);
        tinyJpegs.push_back(folder + name);
        std::filesystem::copy_file(tinyJpeg, tinyJpegs.back());
    }
}
