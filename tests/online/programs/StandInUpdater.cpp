// Stands in for "Update.exe" in the hand-over tests: writes its arguments, one
// per line, to "updater-argv.txt" in the folder named by its last argument.
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string record = std::string(argv[argc - 1]) + "/updater-argv.txt";
    std::ofstream(record + ".part") << [&] {
        std::string lines;
        for (int i = 0; i < argc; ++i)
            lines += std::string(argv[i]) + "\n";
        return lines;
    }();
    // Appears whole or not at all for the test that waits for it.
    std::rename((record + ".part").c_str(), record.c_str());
    return 0;
}
