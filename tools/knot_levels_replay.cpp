/*
 * Plays recorded sessions again and checks that each still ends in the verdicts stored with it.
 * The arguments are first turned into one list of files, with directories expanded, and only then
 * is anything played. Each file goes through ReadReplay and PlayReplay, and a failure in either
 * becomes that file's error, so the rest are still played. One replay that differs or cannot be
 * read makes the exit status 1.
 */
#include "knot_levels_replay.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "content/Game.h"
#include "content/Replay.h"
#include "content/level/BuildList.h"
#include "engine/core/Log.h"

namespace knot {
namespace {

constexpr const char* kUsage =
    "usage: knot-levels replay DIR|FILE... [--json] [--verbose]\n"
    "Plays every .replay file in DIR (or each FILE) headless, each in a fresh engine\n"
    "with the data it was recorded with, and compares the level verdicts of the\n"
    "play with the ones recorded in it. A replay made with other content or by\n"
    "another version is played all the same, with a warning. Prints a line per\n"
    "replay, or with --json one JSON object per replay:\n"
    "  {\"replay\":\"win-2.replay\",\"same\":true,\"recorded\":[\"2-Name Win\"],\"played\":[...],\n"
    "   \"bodies\":\"same\",\"frames\":900,\"warnings\":[]}\n"
    "Exit status 0 when every replay gives its recorded verdicts, 1 when one does\n"
    "not or cannot be read, 2 for bad arguments.\n";

// Gives each verdict as level and verdict with a space between, the form used in both the JSON and
// the text line.
std::vector<std::string> Words(const std::vector<ReplayVerdict>& verdicts) {
    std::vector<std::string> out;
    for (const ReplayVerdict& v : verdicts)
        out.push_back(v.level + " " + v.verdict);
    return out;
}

// Joins with commas, and gives "none" for an empty list so that the printed line has no gap.
std::string Joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : ", ") + w;
    return out.empty() ? "none" : out;
}

}  // namespace

int RunReplayCommand(int argc, char** argv) {
    bool json = false, verbose = false;
    std::vector<std::filesystem::path> files;
    for (int i = 2; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--json") {
            json = true;
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a.starts_with("-")) {
            std::fprintf(stderr, "knot-levels: unknown option '%s' for replay\n%s", argv[i], kUsage);
            return 2;
        } else {
            const std::filesystem::path p(a);
            std::error_code ec;
            // The error code overload does not throw: a path that does not exist is simply no
            // directory and goes on the list as a file, to be reported when it is read.
            if (std::filesystem::is_directory(p, ec)) {
                std::vector<std::filesystem::path> found;
                for (const auto& e : std::filesystem::directory_iterator(p, ec))
                    if (e.path().extension() == ".replay") found.push_back(e.path());
                // A directory is listed in no fixed order, so sorting makes the report come out
                // the same each time. Files named one by one keep the order of the arguments.
                std::sort(found.begin(), found.end());
                if (found.empty()) {
                    std::fprintf(stderr, "knot-levels: %s holds no .replay files\n", argv[i]);
                    return 1;
                }
                files.insert(files.end(), found.begin(), found.end());
            } else {
                files.push_back(p);
            }
        }
    }
    if (files.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    Log::SetEchoToStderr(verbose);
    const GameRegistrar registrar = [](Engine& engine, const GameOptions& options) {
        RegisterGameScenes(engine, options);
    };
    const std::filesystem::path content = level::ContentDir();
    bool ok = true;
    for (const std::filesystem::path& file : files) {
        std::string error;
        const std::optional<Replay> replay = ReadReplay(file, error);
        ReplayOutcome played;
        if (replay)
            played = PlayReplay(*replay, registrar, content);
        else
            played.error = error;
        // The verdicts must agree in number and order as well as in content. A play that ended
        // with an error is never the same, whatever verdicts it reached before.
        const bool same = replay && played.error.empty() && played.verdicts == replay->verdicts;
        ok = ok && same;
        // For information only: a replay whose bodies differ but whose verdicts agree still counts
        // as the same and leaves the exit status at 0.
        const std::string bodies = !replay || replay->bodies.empty() ? "not recorded"
                                   : replay->bodies == played.bodies ? "same"
                                                                     : "differ";
        std::fflush(stdout);  // each warning after the line of the replay before it
        for (const std::string& w : played.warnings)
            std::fprintf(stderr, "knot-levels: warning: %s\n", w.c_str());
        if (json) {
            nlohmann::ordered_json j;
            j["replay"] = file.filename().string();
            j["same"] = same;
            j["recorded"] = replay ? Words(replay->verdicts) : std::vector<std::string>{};
            j["played"] = Words(played.verdicts);
            j["bodies"] = bodies;
            j["frames"] = played.frames;
            j["warnings"] = played.warnings;
            if (!played.error.empty()) j["error"] = played.error;
            std::cout << j.dump() << std::endl;
        } else if (!played.error.empty()) {
            std::printf("%-32s ERROR  %s\n", file.filename().string().c_str(), played.error.c_str());
        } else {
            // replay is dereferenced here, so this branch relies on a failed ReadReplay leaving a
            // text in error, which sends the file to the branch above.
            std::printf("%-32s %s  recorded: %s; played: %s; bodies %s\n", file.filename().string().c_str(),
                        same ? "same " : "DIFFER", Joined(Words(replay->verdicts)).c_str(),
                        Joined(Words(played.verdicts)).c_str(), bodies.c_str());
        }
    }
    return ok ? 0 : 1;
}

}  // namespace knot
