#include "LogRetention.h"

#include "FileUtils.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <limits>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using DateKey = std::array<int, 4>;

// Reads "%d-%d-%d-%d" from the start of name; numbers that are missing count
// as 0 and numbers too large for int are clamped instead of overflowing.
DateKey ParseDateKey(const std::string& name)
{
    DateKey key{};
    const char* cursor = name.data();
    const char* const end = name.data() + name.size();
    for (size_t i = 0; i < key.size(); ++i) {
        if (i > 0) {
            if (cursor == end || *cursor != '-')
                break;
            ++cursor;
        }
        long long value = 0;
        const auto [next, error] = std::from_chars(cursor, end, value);
        if (next == cursor)
            break;
        if (error == std::errc::result_out_of_range)
            value = *cursor == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
        key[i] = static_cast<int>(
            std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        cursor = next;
    }
    return key;
}

std::vector<std::string> CollectLogNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        const std::string name = walk->path().filename().string();
        if (!walk->is_directory(error) && name.find(".log") != std::string::npos)
            names.push_back(name);
    }
    return names;
}

}  // namespace

void DeleteOldLogs(const std::string& folder, size_t keep)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return;
    std::vector<std::string> names = CollectLogNames(folder);
    if (names.size() <= keep)
        return;

    struct Dated {
        DateKey key;
        std::string name;
    };
    std::vector<Dated> dated;
    for (auto& name : names)
        dated.push_back({ParseDateKey(name), std::move(name)});
    // Equal keys fall back to the name, so the choice does not depend on
    // the order the walk found them in.
    std::sort(dated.begin(), dated.end(),
              [](const Dated& a, const Dated& b) { return a.key != b.key ? a.key > b.key : a.name > b.name; });

    // unlink, not remove: a folder that happens to carry an old name stays.
    for (size_t i = keep; i < dated.size(); ++i)
        unlink(JoinPath(folder, dated[i].name).c_str());
}
