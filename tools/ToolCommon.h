#pragma once
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "content/LevelCheck.h"
#include "flow/GameManager.h"

// What the knot-levels commands share: their counts, the build's levels and
// the path of the program that runs their plays in child processes.
namespace knot::tools {

// A whole number from 1 to `max` written in plain digits, as the tools' counts
// (--jobs, --timeout, --seed) take them; none for anything else.
inline std::optional<int> ParseCount(std::string_view text, int max) {
    if (text.empty() || text.size() > 6) return std::nullopt;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v < 1 || v > max) return std::nullopt;
    return v;
}

// The level scenes of the build list; none once stderr says why it cannot be read.
inline std::optional<std::vector<std::string>> ReadLevelScenes(const SceneRegistrar& registrar) {
    try {
        return LevelSceneNames(registrar);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "knot-levels: cannot read the build list: %s\n", e.what());
        return std::nullopt;
    }
}

// The first scene of each tag, the one the game loads (only `level`'s when it is given).
inline std::vector<std::string> FirstSceneOfEachTag(const std::vector<std::string>& scenes,
                                                    const std::string& level) {
    std::set<std::string> tags;
    std::vector<std::string> out;
    for (const std::string& s : scenes) {
        const std::string tag = GameManager::TagOf(s);
        if (tags.insert(tag).second && (level.empty() || tag == level)) out.push_back(s);
    }
    return out;
}

// This program, to run `what` in child processes; none once stderr says why it cannot be found.
inline std::optional<std::filesystem::path> SelfPath(const char* what) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        std::fprintf(stderr, "knot-levels: cannot find this program to run the %s: %s\n", what,
                     ec.message().c_str());
        return std::nullopt;
    }
    return self;
}

// Reads the options after the command word, handing each to `each`(option,
// value) which returns true when it took it, false for an unknown option,
// none when it said on stderr why it must stop; the exit code when it must stop.
template <class Each>
std::optional<int> ParseOptions(int argc, char** argv, const char* usage, Each each) {
    for (int i = 2; i < argc; ++i) {
        const std::string_view s = argv[i];
        if (s == "-h" || s == "--help") {
            std::fputs(usage, stdout);
            return 0;
        }
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "knot-levels: %s needs a value\n", argv[i]);
                return std::nullopt;
            }
            return std::string_view(argv[++i]);
        };
        const std::optional<bool> known = each(s, value);
        if (!known) return 2;  // it said why
        if (!*known) {
            std::fprintf(stderr, "knot-levels: unknown option '%s' for %s\n%s", argv[i], argv[1], usage);
            return 2;
        }
    }
    return std::nullopt;
}

// Says on stderr that `option` does not take `v`, and stops the options.
inline std::optional<bool> BadValue(std::string_view option, std::string_view v, const char* want) {
    std::fprintf(stderr, "knot-levels: %.*s takes %s, not '%.*s'\n", static_cast<int>(option.size()),
                 option.data(), want, static_cast<int>(v.size()), v.data());
    return std::nullopt;
}

}  // namespace knot::tools
