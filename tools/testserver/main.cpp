// Runs the local test server until interrupted, for demos and manual checks:
//   pictavo-testserver [--tls] [--package <file>]
// Prints the base address on the first line of standard output.
#include "LocalHttpServer.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

int main(int argc, char** argv)
{
    bool tls = false;
    std::string package;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tls") == 0) {
            tls = true;
        } else if (std::strcmp(argv[i], "--package") == 0 && i + 1 < argc) {
            // The increment consumes the file name. A "--package" in last place has no name to
            // consume and ends in the usage message instead.
            std::ifstream file(argv[++i], std::ios::binary);
            if (!file) {
                std::cerr << "cannot read " << argv[i] << "\n";
                return 2;
            }
            package.assign(std::istreambuf_iterator<char>(file), {});
        } else {
            std::cerr << "usage: pictavo-testserver [--tls] [--package <file>]\n";
            return 2;
        }
    }

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before the server starts: new threads inherit the signal mask, and a thread that
    // left these signals unblocked could take one and end the process by its default action.
    // Blocked everywhere, they stay pending until sigwait collects them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    LocalHttpServer server(tls);
    server.SetPackage(std::move(package));
    if (!server.Start()) {
        std::cerr << "cannot start the server\n";
        return 1;
    }
    // The flush matters when output goes to a pipe: the reader gets the address while the program
    // is still waiting.
    std::cout << server.BaseUrl() << std::endl;
    int received = 0;
    sigwait(&stopSignals, &received);
    server.Stop();
    for (const auto& request : server.Requests())
        std::cout << request.method << " " << request.path << " " << request.body.size() << " bytes\n";
    return 0;
}
