#pragma once

#include "OutputFormat.h"

#include <cstdint>
#include <string>

// The conversation between the converter and a pictavo-engine process: one
// request on the engine's standard input, one answer on its standard output,
// each a frame of a 4-byte little-endian length and that many bytes. Texts
// travel as length and bytes, so a path is never parsed on either side.

enum class EngineRequestKind : std::uint8_t {
    Convert = 1,
    Compress = 2,
    Size = 3,
    // Honoured only by an engine started with kEngineTestRequestsVariable set
    // to "1"; any other engine answers them as unknown.
    TestCrash = 0xF0,
    TestHang = 0xF1,
    TestProbeSandbox = 0xF2,
};

// The variable that lets the test requests through; the tests set it.
constexpr char kEngineTestRequestsVariable[] = "PICTAVO_ENGINE_TEST_REQUESTS";

struct EngineRequest {
    EngineRequestKind kind = EngineRequestKind::Convert;
    std::string input;
    std::string output;
    // What a convert or compress writes; the output's ending is not consulted.
    OutputFormat format = OutputFormat::None;
    // Names the hidden file the output is staged in, so the converter can
    // remove it should the engine die midway.
    std::string scratchTag;
    std::int32_t resizePercent = 100;
    std::int32_t quality = 80;
};

struct EngineAnswer {
    bool succeeded = false;
    // An ImageFailure, as its number.
    std::int32_t failure = 0;
    std::string errorText;
    std::string outputPath;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Frames carry two paths and a reason; anything longer is a broken peer.
constexpr std::uint32_t kMostFrameBytes = 64 * 1024;

std::string EncodeRequest(const EngineRequest& request);
bool DecodeRequest(const std::string& payload, EngineRequest& request);
std::string EncodeAnswer(const EngineAnswer& answer);
bool DecodeAnswer(const std::string& payload, EngineAnswer& answer);

// Writes one frame whole; false when the peer is gone.
bool WriteFrame(int file, const std::string& payload);
// Reads one frame whole; false at the end of the stream or on a broken frame.
// Blocks; the converter side waits with poll before calling it.
bool ReadFrame(int file, std::string& payload);
