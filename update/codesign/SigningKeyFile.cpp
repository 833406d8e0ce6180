/*
 * Loads the file's bytes unchanged into the caller's string; an empty file succeeds with empty
 * pem.
 */
#include "SigningKeyFile.h"

#include <fstream>
#include <iterator>

bool ReadSigningKeyFile(const char* path, std::string& pem)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    pem.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
