#pragma once

#include "MagickRuntime.h"

#include <memory>
#include <string>
#include <vector>

// The path of one of ImageMagick's programs ("convert", "identify"): those of
// the ImageMagick the engine links, not whatever comes first on PATH.
std::string MagickProgram(const char* name);

// The images the conversion benchmarks work on, generated once per run into a
// temporary folder (removed at exit) by ImageMagick's convert program. That happens
// before this process starts its own ImageMagick, whose policy forbids writing
// PSD and HEIC; the runtime is started right after and lives as long as the corpus.
class ConversionCorpus {
public:
    static const ConversionCorpus& Get();
    ~ConversionCorpus();

    std::string folder;
    std::string outputFolder;
    std::string smallPng;               // 160 x 120
    std::string bigJpeg;                // 4000 x 3000
    std::string bigPng;                 // 4000 x 3000
    std::vector<std::string> bigJpegs;  // 8 copies of bigJpeg
    std::string heic;                   // 1600 x 1200
    std::string psd;                    // 2000 x 1500, a composite and one layer
    // Batches of 200 small photos, JPEG quality 85: 320 x 240 (a small photo as
    // cameras and web pages still make them), 160 x 120 (a thumbnail) and 64 x 48
    // (an icon, where starting a program is nearly all of the work).
    std::vector<std::string> photoJpegs;  // 320 x 240
    std::vector<std::string> smallJpegs;  // 160 x 120
    std::vector<std::string> tinyJpegs;   // 64 x 48

private:
    ConversionCorpus();
    void Generate();

    std::unique_ptr<MagickRuntime> m_runtime;
};
