#pragma once

#include "MagickRuntime.h"

#include <memory>
#include <string>
#include <vector>

// The images the conversion benchmarks work on, generated once per run into a
// temporary folder (removed at exit) by Debian's convert program. That happens
// before this process starts its own ImageMagick, whose policy forbids writing
// PSD and HEIC; the runtime is started right after and lives as long as the corpus.
class ConversionCorpus {
public:
    static const ConversionCorpus& Get();
    ~ConversionCorpus();

    std::string folder;
    std::string outputFolder;
    std::string smallPng;    // 160 x 120
    std::string bigJpeg;     // 4000 x 3000
    std::string heic;        // 1600 x 1200
    std::string psd;         // 2000 x 1500, a composite and one layer
    std::vector<std::string> smallJpegs;  // 200 of 160 x 120
    std::vector<std::string> tinyJpegs;   // 200 of 64 x 48, where starting a program dominates

private:
    ConversionCorpus();
    void Generate();

    std::unique_ptr<MagickRuntime> m_runtime;
};
