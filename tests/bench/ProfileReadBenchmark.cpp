// One profile read the way the converter does it for every request it builds:
// open config.ini, find "Config"/"version_url", close.
#include "Profile.h"
#include "TextEncoding.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Two section names differ only in case, and version_url sits on the thirteenth line, in the
// second of them and after a comment. The lookup therefore has to get past similar names such as
// version before it finds its key.
constexpr const char* kTypicalConfig = "; Pictavo settings\r\n"
                                       "[CONFIG]\r\n"
                                       "LogLevel=1\r\n"
                                       "out_dir=/home/user/Documents/Pictavo\r\n"
                                       "version=1.0.0.2\r\n"
                                       "\r\n"
                                       "[Config]\r\n"
                                       "key=QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo=\r\n"
                                       "install_stattistics=0\r\n"
                                       "install_statistics_url=http://service.example/Soft/Sys/InstallationPackage\r\n"
                                       "login_url=http://service.example/Soft/Oauth/Login\r\n"
                                       "; the update check asks here\r\n"
                                       "version_url=http://service.example/Soft/Sys/GetNewVersion\r\n"
                                       "\r\n"
                                       "[MACHINE]\r\n"
                                       "MachineId=3f2a9c0d5e7b41c8a6f0e1d2c3b4a596\r\n"
                                       "\r\n"
                                       "[Window]\r\n"
                                       "left=120\r\n"
                                       "top=80\r\n";

void ProfileReadFromTypicalConfig(benchmark::State& state)
{
    const char* base = std::getenv("TMPDIR");
    // mkdtemp replaces the six X characters inside this string, so folder holds the real name
    // afterwards. An empty TMPDIR is treated like an unset one.
    std::string folder = std::string(base && *base ? base : "/tmp") + "/profile-bench-XXXXXX";
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    const std::filesystem::path file = std::filesystem::path(folder) / "config.ini";
    // The stream is a temporary that is flushed and closed at the end of this statement, so the
    // whole text is on disk before the first read.
    std::ofstream(file, std::ios::binary) << kTypicalConfig;
    const std::wstring path = platform::Utf8ToWide(file.string());

    for (auto _ : state) {
        // Opening, searching and closing all happen in this call, so each round pays for them
        // again.
        std::wstring url = platform::ReadProfileString(L"Config", L"version_url", L"", 1024, path);
        benchmark::DoNotOptimize(url);
    }
    // The folder is removed after the loop, outside the measured time.
    std::filesystem::remove_all(folder);
}
BENCHMARK(ProfileReadFromTypicalConfig);

}  // namespace
