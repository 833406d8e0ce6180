#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// Tests run as root, and root passes every permission check. A scenario about
// what an ordinary account may not do runs in a forked child that has become
// "nobody", with a home of its own. Only root can start one: tests skip when
// CanRunAsOrdinaryUser() is false.
inline constexpr uid_t kOrdinaryUid = 65534;
inline constexpr gid_t kOrdinaryGid = 65534;

bool CanRunAsOrdinaryUser();

// Gives the account a sandboxed home under `home`: HOME, the XDG folders, a
// runtime folder, TMPDIR and a key-store root ("<home>/registry"), all owned
// by it. Also lets other accounts pass through every folder from `home` up to
// the sandbox root, so the child can reach its files and the test's fixtures.
void PrepareOrdinaryUserHome(const std::filesystem::path& home);

// Lets other accounts pass through `folder` and every level above it up to the
// sandbox root (never above it).
void OpenPathToOtherUsers(const std::filesystem::path& folder);

// Runs `scenario` as the account in a forked child whose environment points
// into `home`. The scenario returns "" when it passed, else what went wrong;
// that text comes back here, as does a reason when the child could not run or
// did not finish before the deadline (it is then killed).
std::string RunAsOrdinaryUser(const std::filesystem::path& home, const std::function<std::string()>& scenario,
                              std::chrono::seconds deadline = std::chrono::seconds(30));

// Starts the program argv[0] as the account, in the environment
// RunAsOrdinaryUser gives plus `environment` (name, value). Its exit code, or
// -1 when it could not start, was ended by a signal, or did not end before
// the deadline (it is then killed).
int RunProgramAsOrdinaryUser(const std::filesystem::path& home, const std::vector<std::string>& argv,
                             const std::vector<std::pair<std::string, std::string>>& environment = {},
                             std::chrono::seconds deadline = std::chrono::seconds(30));
