#pragma once

// Converts a small picture of its own to every output format, once, so that
// what ImageMagick loads on first use (its coders, its configuration files)
// is loaded before the first request: an engine started ahead of a batch then
// answers its first request as fast as any other. Leaves nothing behind.
void WarmUpEngine();
