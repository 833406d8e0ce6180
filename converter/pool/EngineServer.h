#pragma once

// The request loop of a pictavo-engine process: reads requests from
// `requests`, runs each with the conversion engine and writes its answer to
// `answers`, until the converter closes the requests. The engine's
// MagickRuntime must be ready. Returns when the stream ends.
void ServeEngineRequests(int requests, int answers);
