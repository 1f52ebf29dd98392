// knot-levels profile: plays each level's tips headless, drawing every frame
// into the software renderer, and prints the frame CPU times the game
// measured, the heaviest level first.
#include "knot_levels_profile.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ToolCommon.h"
#include "content/FrameReport.h"
#include "content/Game.h"
#include "content/LevelCheck.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gui/Font.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SoftwareRenderer.h"
#include "flow/GameManager.h"

// Handed to posix_spawn in RunChild, so the children run with this process's environment.
extern char** environ;

namespace knot {
namespace {

// The screen size of each profiled level. The timings depend on the number of pixels drawn, and
// the usage text repeats the size.
constexpr int kWidth = 540, kHeight = 960;

// Draws every frame on the CPU, as a device without a GPU would.
class SoftwareTarget : public RenderBackend {
  public:
    // The picture is kept but not shown anywhere; what counts is the CPU time spent drawing it.
    void Present(const DrawList& frame) override { image_ = raster_.Render(frame); }

  private:
    SoftwareRenderer raster_;
    Bitmap image_;
};

// One level in this process: its line of `--json`.
nlohmann::ordered_json ProfileOne(const SceneRegistrar& registrar, const std::string& scene) {
    SoftwareTarget target;
    LevelCheckLimits limits;
    // Filled by onEnd, while the engine with its profile is still at hand, and read after
    // PlayLevel has returned. It stays null if onEnd never runs.
    nlohmann::ordered_json frameMs;
    std::string fontError;
    // Sets up what a headless play lacks: a screen size, a font and a renderer. Profiling is
    // switched on last, after this set-up is done.
    limits.onStart = [&](Engine& engine) {
        Screen::Set(kWidth, kHeight);
        fontError = Font::LoadDefault();
        auto& render = engine.AddSystem(std::make_unique<RenderSystem>());
        render.SetBackend(&target);
        engine.SetFrameProfiling(true);
    };
    limits.onEnd = [&](Engine& engine) {
        frameMs = FrameMsJson(engine.frameProfile());
        // The target is a local of this function, so the render system must let go of the pointer
        // before the function ends.
        if (auto* render = engine.GetSystem<RenderSystem>()) render->SetBackend(nullptr);
    };
    const LevelPlay play = PlayLevel(registrar, scene, AutoplayMode::Tips, limits);
    nlohmann::ordered_json j;
    j["level"] = scene;
    j["won"] = play.passed;
    j["frames"] = play.frames;
    // An empty object instead of null, because value(), which the table calls on it, throws on a
    // null.
    j["frameMs"] = frameMs.is_null() ? nlohmann::ordered_json::object() : frameMs;
    j["peakRssKB"] = FrameProfile::PeakRssKB();
    // The key comes into being with the first push_back, so a level without problems has no
    // "problems" at all, which PrintTable tests for.
    if (!fontError.empty()) j["problems"].push_back("no font: " + fontError);
    for (const std::string& p : play.problems)
        j["problems"].push_back(p);
    return j;
}

// Runs `argv` with its standard output read back; empty when it cannot run.
std::optional<std::string> RunChild(const std::vector<std::string>& words) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end. Its standard error is left alone,
    // so messages there still reach the user.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    for (const std::string& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so the first word must be a path to the program; the
    // caller passes its own.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its copy of the write end, or the read below would never see the end
    // of the output, even after the child has ended.
    close(pipeFds[1]);
    std::string out;
    if (spawned == 0) {
        char buf[4096];
        for (;;) {
            // Reading to the end comes before waitpid. The other way round, a child with more
            // output than the pipe holds would block on writing while the parent waits for it.
            const ssize_t n = read(pipeFds[0], buf, sizeof buf);
            if (n > 0) {
                out.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        int status = 0;
        // Collects the child so that it does not stay a zombie. Its status is not looked at: the
        // caller tells a failed run by the missing result line.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    close(pipeFds[0]);
    if (spawned != 0) return std::nullopt;
    return out;
}

// The sort key of the report. A row without timings counts as 0, which puts it after the measured
// levels.
double GameP99(const nlohmann::ordered_json& j) {
    const auto& f = j["frameMs"];
    return f.contains("game") ? f["game"].value("p99", 0.0) : 0.0;
}

void PrintTable(const std::vector<nlohmann::ordered_json>& rows) {
    std::size_t width = 5;
    for (const auto& r : rows)
        width = std::max(width, r["level"].get<std::string>().size());
    const int w = static_cast<int>(width);
    std::printf("CPU ms per frame at %dx%d, frames after the first second; game = update + draw list\n",
                kWidth, kHeight);
    std::printf("%-*s  %6s  %17s  %6s  %6s  %6s  %17s  %7s\n", w, "level", "frames", "frame p50/p99/max",
                "upd99", "list99", "rast99", "game p50/p99/max", "peak MB");
    for (const auto& r : rows) {
        const auto& f = r["frameMs"];
        // Reads one figure of a row, 0 when it is missing. A null part means the whole frame,
        // whose figures sit directly in frameMs and not in an object of their own.
        auto v = [&](const char* part, const char* q) -> double {
            if (!part) return f.value(q, 0.0);
            return f.contains(part) ? f[part].value(q, 0.0) : 0.0;
        };
        const double list99 = f.contains("render") ? f["render"]["drawList"].value("p99", 0.0) : 0.0;
        const double rast99 = f.contains("render") ? f["render"]["backend"].value("p99", 0.0) : 0.0;
        char frame[40], game[40];
        std::snprintf(frame, sizeof frame, "%.2f/%.2f/%.2f", v(nullptr, "p50"), v(nullptr, "p99"),
                      v(nullptr, "max"));
        std::snprintf(game, sizeof game, "%.2f/%.2f/%.2f", v("game", "p50"), v("game", "p99"),
                      v("game", "max"));
        // The frame count comes from frameMs, the frames behind the timings, and not from the
        // row's own "frames", which counts the play. Memory goes from KB to MB: 204800 prints as
        // 200.0.
        std::printf("%-*s  %6lld  %17s  %6.2f  %6.2f  %6.2f  %17s  %7.1f%s\n", w,
                    r["level"].get<std::string>().c_str(), f.value("frames", 0LL), frame, v("update", "p99"),
                    list99, rast99, game, r.value("peakRssKB", 0L) / 1024.0,
                    r.value("won", false) ? "" : "  (not won)");
        if (r.contains("problems"))
            for (const auto& p : r["problems"])
                std::printf("    %s\n", p.get<std::string>().c_str());
    }
}

constexpr const char* kUsage =
    "usage: knot-levels profile [--level TAG] [--json]\n"
    "\n"
    "profile  plays every level's tips headless, one level at a time, each in its\n"
    "         own process, drawing every frame into the software renderer at\n"
    "         540x960, and prints the main thread's CPU time per frame over the\n"
    "         frames after the first second: p50, p99 and max of the frame, of\n"
    "         update (fixed steps and physics), of the draw list, of the\n"
    "         rasteriser, and of the game (update + draw list); and the peak\n"
    "         memory. Heaviest level (game p99) first.\n"
    "  --level TAG   profile only this level\n"
    "  --json        one JSON object per level on stdout\n";

}  // namespace

// Without --level it starts itself once per level with --level and --json, and reads the results
// back. With --level it profiles in this process, which is also what ends the chain of processes.
int RunProfileCommand(int argc, char** argv) {
    std::string level;
    bool json = false;
    for (int i = 2; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--json") {
            json = true;
        } else if (a == "--level" && i + 1 < argc) {
            level = argv[++i];
            if (level.empty() || !GameManager::NextTag(level)) {
                std::fprintf(stderr, "knot-levels: '%s' is not a level tag (12, M3)\n", level.c_str());
                return 2;
            }
        } else {
            std::fprintf(stderr, "knot-levels: unknown option '%s' for profile\n%s", argv[i], kUsage);
            return 2;
        }
    }
    Log::SetEchoToStderr(false);
    const SceneRegistrar registrar = [](Engine& engine, const GameOptions& options) {
        RegisterGameScenes(engine, options);
    };
    const auto scenes = tools::ReadLevelScenes(registrar);
    if (!scenes) return 1;
    const std::vector<std::string> toPlay = tools::FirstSceneOfEachTag(*scenes, level);
    if (toPlay.empty()) {
        std::fprintf(stderr, "knot-levels: the build has no level%s%s\n",
                     level.empty() ? "s" : " with the tag ", level.c_str());
        // With no tag given, the build itself has no levels, which is status 1; a tag that matches
        // nothing is a bad argument, status 2.
        return level.empty() ? 1 : 2;
    }

    std::vector<nlohmann::ordered_json> rows;
    if (!level.empty()) {
        rows.push_back(ProfileOne(registrar, toPlay.front()));
    } else {
        const auto found = tools::SelfPath("levels");
        if (!found) return 1;
        const std::filesystem::path& self = *found;
        // One at a time: levels played side by side would slow each other.
        for (const std::string& scene : toPlay) {
            std::optional<std::string> out =
                RunChild({self.string(), "profile", "--level", GameManager::TagOf(scene), "--json"});
            nlohmann::ordered_json row;
            if (out) {
                std::istringstream lines(*out);
                for (std::string line; std::getline(lines, line);) {
                    auto j = nlohmann::ordered_json::parse(line, nullptr, false);
                    // Other text on the output parses to a discarded value and is passed over. If
                    // several lines qualify, the last one wins.
                    if (j.is_object() && j.contains("level")) row = j;
                }
            }
            // A run that gave no result still gets a row, with the fields the sort and the table
            // read, so the level is not missing from the report.
            if (row.is_null()) {
                row["level"] = scene;
                row["won"] = false;
                row["frameMs"] = nlohmann::ordered_json::object();
                row["problems"].push_back("its profile run printed no result (it crashed?)");
            }
            rows.push_back(row);
        }
    }
    // Heaviest first. Being stable, the sort keeps levels with equal times, such as those without
    // any, in build order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return GameP99(a) > GameP99(b); });
    if (json) {
        for (const auto& r : rows)
            std::cout << r.dump() << '\n';
        std::cout.flush();
    } else {
        PrintTable(rows);
    }
    return 0;
}

}  // namespace knot
