#pragma once

#include "EngineProtocol.h"

// Runs a convert, compress or size request with the conversion engine of
// this process and says how it went; any other kind is answered as unknown.
// The engine processes serve their requests with it, and the converter
// itself when no engine process can be started.
EngineAnswer RunEngineRequest(const EngineRequest& request);

// The answer to a request this side does not serve.
EngineAnswer UnknownRequestAnswer();
