#pragma once

#include <string>

// The signing tools read the private key from a file named on their command
// line for every run; no key is kept anywhere else. False when it cannot be read.
bool ReadSigningKeyFile(const char* path, std::string& pem);
