// Replays a fuzz target's corpus (FUZZ_CORPUS_DIR), so every input the fuzzer
// ever kept (crashes it found included) is checked on every test run.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fs = std::filesystem;

// The suite is named per target (FUZZ_CORPUS_SUITE), expanded before TEST pastes it.
#define CORPUS_REPLAY_TEST(suite) TEST(suite, EveryCorpusInputRunsCleanly)
#define CORPUS_REPLAY_TEST_FOR(suite) CORPUS_REPLAY_TEST(suite)

CORPUS_REPLAY_TEST_FOR(FUZZ_CORPUS_SUITE)
{
    int replayed = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(FUZZ_CORPUS_DIR)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
        ++replayed;
    }
    EXPECT_GT(replayed, 0) << "the corpus folder is empty";
}
