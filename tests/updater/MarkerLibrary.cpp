// Stands in for a library slipped into an update package: whichever program
// loads it leaves the file named by PICTAVO_MARKER_FILE, so a test can tell.
#include <cstdlib>
#include <fstream>

namespace {

__attribute__((constructor)) void LeaveMarker()
{
    if (const char* marker = std::getenv("PICTAVO_MARKER_FILE"))
        std::ofstream(marker) << "loaded\n";
}

}  // namespace
