// knot-levels: plays the game's levels headless and says which ones work.
//   knot-levels check [--level TAG] [--json] [--jobs N] [--timeout S]
//   knot-levels list
//   knot-levels profile [--level TAG] [--json]   (knot_levels_profile.cpp)
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "content/Game.h"
#include "content/LevelCheck.h"
#include "content/LevelCheckRunner.h"
#include "engine/core/Log.h"
#include "flow/GameManager.h"
#include "knot_levels_profile.h"

namespace {

constexpr const char* kUsage =
    "usage: knot-levels check [--level TAG] [--json] [--jobs N] [--timeout S] [--verbose]\n"
    "       knot-levels list\n"
    "       knot-levels profile [--level TAG] [--json]   (see knot-levels profile --help)\n"
    "\n"
    "check  plays every level of the build twice, headless, each time in a fresh\n"
    "       engine with a fresh data folder, started the way a player starts it:\n"
    "         tips  the tip ropes drawn with the pointer: the level must be won;\n"
    "         idle  no rope drawn, normal time once drawing could begin: the level\n"
    "               must be lost within 30 s of game time.\n"
    "       Prints a table, or with --json one line per level:\n"
    "         {\"level\":\"12-Name\",\"tipsWin\":true,\"idleLose\":true,\"gameSeconds\":...,...}\n"
    "       Exit status 0 when every level passes, 1 when one fails or the build\n"
    "       has no levels, 2 for bad arguments.\n"
    "list   prints the level scenes of the build, one a line.\n"
    "\n"
    "  --level TAG   check only the level with this tag (12, M3)\n"
    "  --json        one JSON object per level on stdout\n"
    "  --jobs N      levels checked at once, each in its own process (default: up to 4)\n"
    "  --timeout S   wall-clock seconds one level may take before it fails (default 300)\n"
    "  --verbose     let the game's log through to stderr\n"
    "  -h, --help    print this help\n";

struct Args {
    std::string command;
    std::string level;
    bool json = false;
    int jobs = 0;
    int timeout = 300;
    bool verbose = false;
};

std::optional<int> ParseCount(std::string_view text, int max) {
    if (text.empty() || text.size() > 6) return std::nullopt;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v < 1 || v > max) return std::nullopt;
    return v;
}

// Returns the exit code when the command line asks to stop before running.
std::optional<int> Parse(int argc, char** argv, Args& a) {
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    a.command = argv[1];
    if (a.command == "-h" || a.command == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (a.command != "check" && a.command != "list") {
        std::fprintf(stderr, "knot-levels: unknown command '%s'\n%s", argv[1], kUsage);
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        std::string_view s = argv[i];
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "knot-levels: %s needs a value\n", argv[i]);
                return std::nullopt;
            }
            return std::string_view(argv[++i]);
        };
        if (s == "-h" || s == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (s == "--json" && a.command == "check") {
            a.json = true;
        } else if (s == "--verbose" && a.command == "check") {
            a.verbose = true;
        } else if (s == "--level" && a.command == "check") {
            auto v = value();
            if (!v) return 2;
            if (v->empty() || !knot::GameManager::NextTag(std::string(*v))) {
                std::fprintf(stderr, "knot-levels: '%.*s' is not a level tag (12, M3)\n",
                             static_cast<int>(v->size()), v->data());
                return 2;
            }
            a.level = std::string(*v);
        } else if ((s == "--jobs" || s == "--timeout") && a.command == "check") {
            auto v = value();
            if (!v) return 2;
            auto n = ParseCount(*v, s == "--jobs" ? 256 : 86400);
            if (!n) {
                std::fprintf(stderr, "knot-levels: %s takes a whole number from 1, not '%.*s'\n", argv[i - 1],
                             static_cast<int>(v->size()), v->data());
                return 2;
            }
            (s == "--jobs" ? a.jobs : a.timeout) = *n;
        } else {
            std::fprintf(stderr, "knot-levels: unknown option '%s' for %s\n%s", argv[i], a.command.c_str(),
                         kUsage);
            return 2;
        }
    }
    return std::nullopt;
}

const char* Word(const knot::LevelPlay& p, const char* good, const char* bad) {
    return p.passed ? good : bad;
}

void PrintTable(const std::vector<knot::LevelCheckResult>& results) {
    std::size_t width = 5;
    for (const auto& r : results)
        width = std::max(width, r.level.size());
    std::printf("%-*s  %-5s  %-5s  %8s\n", static_cast<int>(width), "level", "tips", "idle", "game s");
    int failed = 0;
    for (const auto& r : results) {
        std::printf("%-*s  %-5s  %-5s  %8.1f\n", static_cast<int>(width), r.level.c_str(),
                    Word(r.tips, "won", "FAIL"), Word(r.idle, "lost", "FAIL"),
                    r.tips.totalGameSeconds + r.idle.totalGameSeconds);
        if (!r.passed()) ++failed;
        // A level that failed as a whole (it crashed, say) says so once.
        const bool same = !r.tips.passed && !r.idle.passed && r.tips.problems == r.idle.problems &&
                          r.tips.errors == r.idle.errors;
        for (const auto* play : {&r.tips, &r.idle}) {
            if (play->passed || (same && play == &r.idle)) continue;
            const char* name = same ? "level" : play == &r.tips ? "tips" : "idle";
            for (const std::string& p : play->problems)
                std::printf("    %s: %s\n", name, p.c_str());
            for (const std::string& e : play->errors)
                std::printf("    %s: logged: %s\n", name, e.c_str());
        }
    }
    std::printf("%zu level%s checked, %d failed\n", results.size(), results.size() == 1 ? "" : "s", failed);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "profile") return knot::RunProfileCommand(argc, argv);
    Args args;
    if (auto code = Parse(argc, argv, args)) return *code;
    knot::Log::SetEchoToStderr(args.verbose);
    const knot::SceneRegistrar registrar = [](knot::Engine& engine, const knot::GameOptions& options) {
        knot::RegisterGameScenes(engine, options);
    };

    std::vector<std::string> scenes;
    try {
        scenes = knot::LevelSceneNames(registrar);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "knot-levels: cannot read the build list: %s\n", e.what());
        return 1;
    }
    if (args.command == "list") {
        for (const std::string& s : scenes)
            std::printf("%s\n", s.c_str());
        return 0;
    }

    // The game loads the first scene of a tag; a later one with the same tag is never played.
    std::map<std::string, std::string> firstOfTag;
    std::vector<std::string> toPlay;
    std::map<std::string, knot::LevelCheckResult> results;
    for (const std::string& s : scenes) {
        const std::string tag = knot::GameManager::TagOf(s);
        if (!args.level.empty() && tag != args.level) continue;
        auto [it, fresh] = firstOfTag.emplace(tag, s);
        if (fresh)
            toPlay.push_back(s);
        else
            results[s] = knot::FailedCheck(
                s, "its tag " + tag + " is taken by '" + it->second + "', which the game loads instead");
    }
    if (!args.level.empty() && toPlay.empty()) {
        std::fprintf(stderr, "knot-levels: the build has no level with the tag %s\n", args.level.c_str());
        return 2;
    }
    // A build without levels is a broken build list, not a clean bill.
    if (scenes.empty()) {
        std::fprintf(stderr, "knot-levels: the build list has no levels\n");
        return 1;
    }

    if (args.jobs == 0) args.jobs = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    if (toPlay.size() == 1 && args.jobs == 1) {
        results[toPlay.front()] = knot::CheckLevel(registrar, toPlay.front());
    } else {
        std::error_code ec;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec) {
            std::fprintf(stderr, "knot-levels: cannot find this program to run the checks: %s\n",
                         ec.message().c_str());
            return 1;
        }
        // Each child checks one level in-process and prints its line.
        auto command = [&](const std::string& scene) {
            std::vector<std::string> words = {
                self.string(), "check", "--level", knot::GameManager::TagOf(scene), "--json", "--jobs", "1"};
            if (args.verbose) words.push_back("--verbose");
            return words;
        };
        results.merge(knot::RunChecksInChildren(toPlay, command, args.jobs, args.timeout));
    }

    std::vector<knot::LevelCheckResult> ordered;
    bool allPassed = true;
    for (const std::string& s : scenes) {
        auto it = results.find(s);
        if (it == results.end()) continue;
        allPassed = allPassed && it->second.passed();
        ordered.push_back(it->second);
    }
    if (args.json) {
        for (const auto& r : ordered)
            std::cout << r.ToJson().dump() << '\n';
        std::cout.flush();
    } else {
        PrintTable(ordered);
    }
    return allPassed ? 0 : 1;
}
