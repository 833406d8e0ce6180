#pragma once

#include <string>

// What a pictavo-engine process takes from itself before it reads its first
// request, so that a decoder fault in a hostile picture cannot reach further
// than the process: ImageMagick's resource limits (one thread, since the
// converter runs several processes instead), an address-space limit, no new
// privileges, and a system-call filter that refuses network sockets, new
// processes and running programs. Threads stay allowed.
// False with the reason when any of it could not be put in place.
bool RestrictEngineProcess(std::string& problem);
