// knot-levels monkey and knot-levels soak: a careless player on every level,
// and a long evening through the menus in one process.
#include "knot_levels_monkey.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ToolCommon.h"
#include "content/LevelCheckRunner.h"
#include "content/Monkey.h"
#include "content/Soak.h"
#include "engine/core/Log.h"
#include "flow/GameManager.h"
#include "util/ScratchFolder.h"

namespace knot::tools {
namespace {

// Several figures in this text are set elsewhere and must change with it: 30, 20 and 600 seconds
// are the initial values in MonkeyArgs, while the 3 plays, the single play and the cap of 4 jobs
// are worked out in RunMonkeyCommand.
constexpr const char* kMonkeyUsage =
    "usage: knot-levels monkey [--level TAG] [--seeds N] [--seed N] [--seconds S] [--stuck S]\n"
    "                          [--jobs N] [--timeout S] [--json] [--verbose]\n"
    "\n"
    "Plays every level of the build (or --level's) with a seeded random player\n"
    "at the controls, through the game's own input: presses on knobs and beside\n"
    "them, drags between knobs and into empty space, releases on the interface,\n"
    "swipes, taps on reset, tips, back and the pages' buttons, the back key, and\n"
    "pauses. Each play is a fresh engine and data folder in a process of its own,\n"
    "launched as `--level TAG --tap` launches the game, and lasts S seconds of game\n"
    "frames from the level's first load. A play fails when its process crashes or\n"
    "hangs (--timeout), a body's position or velocity is not finite, an error is\n"
    "logged (but those the tool allows, each the designed answer to bad input), or\n"
    "the level is stuck: its ropes spent, and no verdict, reset or page change\n"
    "for --stuck seconds. Prints a table, or with --json one line per play:\n"
    "  {\"level\":\"12-Name\",\"seed\":3,\"seconds\":30,\"passed\":true,\"frames\":1934,...}\n"
    "A failure plays again by `knot-levels monkey --level TAG --seed N`.\n"
    "Exit status 0 when every play passes, 1 when one fails, 2 for bad arguments.\n"
    "\n"
    "  --level TAG   only the level with this tag (12, M3)\n"
    "  --seeds N     plays per level (default 3; 1 when --seed is given alone)\n"
    "  --seed N      the first play's seed (default 1); the others count up from it\n"
    "  --seconds S   game seconds of each play (default 30)\n"
    "  --stuck S     seconds with the ropes spent and nothing happening that count as stuck (default 20)\n"
    "  --jobs N      plays at once, each in a process of its own (default: up to 4)\n"
    "  --timeout S   wall-clock seconds one play may take before it fails (default 600)\n"
    "  --json        one JSON object per play on stdout\n"
    "  --verbose     let the game's log through to stderr\n"
    "The plays run as 'monkey --level TAG --seed N --seeds 1 --in-process'.\n";

// The default warm-up told here is computed in RunSoakCommand, and the memory limit is compared
// there through options.maxGrowthMbPerHour, so a change to either belongs in this text too.
constexpr const char* kSoakUsage =
    "usage: knot-levels soak --minutes M [--seed N] [--warmup M] [--verbose]\n"
    "\n"
    "One headless process plays on through the game's menus for M minutes of\n"
    "wall-clock time: each level of the build in turn, lost first (nothing drawn,\n"
    "or a random player at the controls), then won with its tip ropes; out of a\n"
    "win by next, retry or the menu; from the menu to the level list, the\n"
    "missions, the shop and the settings. Every minute it prints resident memory,\n"
    "live objects, bodies, joints and sound emitters. After the warm-up (default\n"
    "5 minutes, or one minute in five of a shorter run) memory may grow by at\n"
    "most 1 MB per hour (the slope of the minute readings), and each level must\n"
    "start with the same counts each time. Exit status 0 when it holds, 1 when not,\n"
    "2 for bad arguments.\n"
    "\n"
    "  --minutes M   how long to play (1 to 1440)\n"
    "  --seed N      the run's seed (default 1)\n"
    "  --warmup M    minutes before the limits hold\n"
    "  --verbose     let the game's log through to stderr\n";

// The options of one monkey command, used both by the parent that starts the plays and by the
// child that plays one. A 0 in seeds or jobs means not given; RunMonkeyCommand replaces each
// before it uses it.
struct MonkeyArgs {
    std::string level;
    int seeds = 0;  // 0: the default
    // Optional because it matters whether --seed was given, not just its value: giving it also
    // lowers the default number of plays from three to one.
    std::optional<int> seed;
    int seconds = 30;
    int stuck = 20;
    int jobs = 0;
    int timeout = 600;
    bool json = false;
    bool verbose = false;
    // Set in the processes started with ChildCommand's words. It makes RunMonkeyCommand play here
    // and print JSON instead of starting more processes.
    bool inProcess = false;
};

// The child is this same program with --in-process, which keeps it from starting children in its
// turn, and with --seeds 1, so that one process stands for one play. --jobs and --timeout are left
// out because the parent acts on them.
std::vector<std::string> ChildCommand(const std::filesystem::path& self, const std::string& scene,
                                      std::uint64_t seed, const MonkeyArgs& a) {
    // The scene travels as its tag, since --level takes tags. The child looks the scene up again,
    // and FromChild checks that the name it reports is the one asked for.
    std::vector<std::string> words = {
        self.string(), "monkey", "--level",   GameManager::TagOf(scene), "--seed",  std::to_string(seed),
        "--seeds",     "1",      "--seconds", std::to_string(a.seconds), "--stuck", std::to_string(a.stuck),
        "--in-process"};
    if (a.verbose) words.push_back("--verbose");
    return words;
}

// Turns a finished process into a result from one of three sources, tried in order: the JSON line
// of a clean exit, the JSON line of a play that failed by its own checks, and last a result built
// here from how the process ended. A play whose process died without printing thus still has a
// result.
MonkeyResult FromChild(const ChildOutcome& c, const std::string& scene, std::uint64_t seed,
                       const MonkeyArgs& a) {
    if (c.exitedCleanly())
        for (const std::string& line : LastLines(c.out, std::string::npos)) {
            // With the last argument false, parse gives a discarded value for a line that is not
            // JSON instead of throwing. The level and seed must match too, so a line about another
            // play is not taken for this one.
            const auto j = nlohmann::json::parse(line, nullptr, false);
            if (auto r = MonkeyResult::FromJson(j); r && r->level == scene && r->seed == seed) return *r;
        }
    // No line was accepted from a clean exit, so fill in what the parent knows; the table needs
    // the level, seed and seconds to print the command that plays it again.
    MonkeyResult r;
    r.level = scene;
    r.seed = seed;
    r.seconds = a.seconds;
    // A play that failed on its own terms still printed its line before the non-zero exit.
    for (const std::string& line : LastLines(c.out, std::string::npos)) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        // Exit status 1 is what the in-process branch of RunMonkeyCommand returns when a play did
        // not pass. After a signal or another status even a matching line is ignored, and the
        // process's own failure is reported below.
        if (auto back = MonkeyResult::FromJson(j); back && back->level == scene && back->seed == seed &&
                                                   WIFEXITED(c.status) && WEXITSTATUS(c.status) == 1)
            return *back;
    }
    r.problems.push_back(c.WhyFailed("play", a.timeout));
    // The last lines of standard error stand in for the play's logged errors, and the table prints
    // them under the seed.
    for (const std::string& e : LastLines(c.err, 5))
        r.errors.push_back(e);
    return r;
}

// Adds up the counts over the kinds: 3 of one and 2 of another give 5, and an empty map gives 0.
int Gestures(const std::map<std::string, int>& g) {
    int total = 0;
    for (const auto& [kind, n] : g)
        total += n;
    return total;
}

// Rows follow the order of scenes, not of the map, which sorts by text and would put 10-Name
// before 2-Name. The failing plays of a level are listed right below its row.
void PrintMonkeyTable(const std::vector<std::string>& scenes,
                      const std::map<std::string, std::vector<MonkeyResult>>& results) {
    // Starts at 5, the length of the heading "level", so short names cannot make the column
    // narrower than its heading.
    std::size_t width = 5;
    for (const std::string& s : scenes)
        width = std::max(width, s.size());
    std::printf("%-*s  %-7s  %5s  %6s  %9s  %8s\n", static_cast<int>(width), "level", "plays", "wins",
                "losses", "starts", "gestures");
    int plays = 0, failed = 0;
    for (const std::string& s : scenes) {
        auto it = results.find(s);
        if (it == results.end()) continue;
        int ok = 0, wins = 0, losses = 0, starts = 0, gestures = 0;
        for (const MonkeyResult& r : it->second) {
            // passed adds 1 or 0, so ok ends as the number of passing plays. With 2 of 3 passed
            // the cell reads "2/3 FAIL" and failed grows by 1.
            ok += r.passed;
            wins += r.wins;
            losses += r.losses;
            starts += r.levelStarts;
            gestures += Gestures(r.gestures);
        }
        plays += static_cast<int>(it->second.size());
        failed += static_cast<int>(it->second.size()) - ok;
        const std::string word = std::to_string(ok) + "/" + std::to_string(it->second.size()) +
                                 (ok == static_cast<int>(it->second.size()) ? "" : " FAIL");
        std::printf("%-*s  %-7s  %5d  %6d  %9d  %8d\n", static_cast<int>(width), s.c_str(), word.c_str(),
                    wins, losses, starts, gestures);
        for (const MonkeyResult& r : it->second) {
            if (r.passed) continue;
            for (const std::string& p : r.problems)
                std::printf("    seed %llu: %s\n", static_cast<unsigned long long>(r.seed), p.c_str());
            for (const std::string& e : r.errors)
                std::printf("    seed %llu: logged: %s\n", static_cast<unsigned long long>(r.seed),
                            e.c_str());
            // %g prints a whole number of seconds without decimals, 30 and not 30.000000, which is
            // the form --seconds reads back.
            std::printf("    again: knot-levels monkey --level %s --seed %llu --seconds %g\n",
                        GameManager::TagOf(r.level).c_str(), static_cast<unsigned long long>(r.seed),
                        r.seconds);
        }
    }
    std::printf("%d play%s, %d failed\n", plays, plays == 1 ? "" : "s", failed);
}

}  // namespace

int RunMonkeyCommand(int argc, char** argv, const SceneRegistrar& registrar) {
    MonkeyArgs a;
    // The callback answers true for an option it took, false for one it does not know, and nullopt
    // when the value is missing. A code that comes back set ends the command with that status.
    auto code =
        ParseOptions(argc, argv, kMonkeyUsage, [&](std::string_view s, auto value) -> std::optional<bool> {
            if (s == "--json") {
                a.json = true;
            } else if (s == "--verbose") {
                a.verbose = true;
            } else if (s == "--in-process") {
                a.inProcess = true;
            } else if (s == "--level") {
                auto v = value();
                if (!v) return std::nullopt;
                // NextTag serves only as a test of form here. Whether the build has such a level
                // shows later, when scenes turns out empty or not.
                if (v->empty() || !GameManager::NextTag(std::string(*v)))
                    return BadValue(s, *v, "a level tag (12, M3)");
                a.level = std::string(*v);
            } else if (s == "--seeds" || s == "--seed" || s == "--seconds" || s == "--stuck" ||
                       s == "--jobs" || s == "--timeout") {
                auto v = value();
                if (!v) return std::nullopt;
                // The upper bound depends on the option; the three given in seconds share the last
                // one. Counting from 1 keeps 0 free to mean not given in seeds and jobs.
                const int max = s == "--seed" ? 999999 : s == "--seeds" ? 1000 : s == "--jobs" ? 256 : 86400;
                auto n = ParseCount(*v, max);
                if (!n) return BadValue(s, *v, "a whole number from 1");
                if (s == "--seeds") a.seeds = *n;
                if (s == "--seed") a.seed = *n;
                if (s == "--seconds") a.seconds = *n;
                if (s == "--stuck") a.stuck = *n;
                if (s == "--jobs") a.jobs = *n;
                if (s == "--timeout") a.timeout = *n;
            } else {
                return false;
            }
            return true;
        });
    if (code) return *code;
    // The in-process branch plays scenes.front() alone, so without a level it would silently play
    // just the first one.
    if (a.inProcess && a.level.empty()) {
        std::fprintf(stderr, "knot-levels: --in-process plays one level: give --level TAG\n");
        return 2;
    }
    // Together with first below this fixes the seeds: no option gives 1, 2, 3; --seed 7 gives 7
    // alone; --seed 7 --seeds 4 gives 7, 8, 9, 10.
    if (a.seeds == 0) a.seeds = a.seed ? 1 : 3;
    Log::SetEchoToStderr(a.verbose);

    const auto read = ReadLevelScenes(registrar);
    if (!read) return 1;
    if (read->empty()) {
        std::fprintf(stderr, "knot-levels: the build list has no levels\n");
        return 1;
    }
    const std::vector<std::string> scenes = FirstSceneOfEachTag(*read, a.level);
    if (scenes.empty()) {
        // The build list is known to have levels by now, so an empty selection is put down to the
        // tag and ends with the status for bad arguments.
        std::fprintf(stderr, "knot-levels: the build has no level with the tag %s\n", a.level.c_str());
        return 2;
    }
    const std::uint64_t first = static_cast<std::uint64_t>(a.seed.value_or(1));
    MonkeyLimits limits;
    limits.seconds = a.seconds;
    limits.stuckSeconds = a.stuck;

    std::map<std::string, std::vector<MonkeyResult>> results;
    if (a.inProcess) {
        bool all = true;
        for (int i = 0; i < a.seeds; ++i) {
            const MonkeyResult r =
                PlayMonkey(registrar, scenes.front(), first + static_cast<std::uint64_t>(i), limits);
            // Flushed after each play, so that a crash in a later one cannot lose the lines
            // already printed. The parent reads these lines in FromChild.
            std::cout << r.ToJson().dump() << '\n' << std::flush;
            all = all && r.passed;
        }
        return all ? 0 : 1;
    }

    const auto self = SelfPath("plays");
    if (!self) return 1;
    // hardware_concurrency may return 0 when it cannot tell, and the clamp makes that one job; 16
    // cores give 4.
    if (a.jobs == 0) a.jobs = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    std::deque<ChildTask> tasks;
    // Leads from a task's key back to its scene and seed, so the callback need not take the key
    // apart.
    std::map<std::string, std::pair<std::string, std::uint64_t>> keys;
    for (const std::string& s : scenes)
        for (int i = 0; i < a.seeds; ++i) {
            const std::uint64_t seed = first + static_cast<std::uint64_t>(i);
            const std::string key = s + " " + std::to_string(seed);
            keys[key] = {s, seed};
            tasks.push_back({key, ChildCommand(*self, s, seed, a)});
        }
    // The counter rewrites its own line with a carriage return, which suits a terminal but would
    // clutter a log file, so it is shown only when stderr is a terminal.
    const bool progress = ::isatty(STDERR_FILENO) == 1;
    const std::size_t total = tasks.size();
    std::size_t done = 0;
    RunInChildren(std::move(tasks), a.jobs, a.timeout, [&](ChildOutcome&& c) {
        const auto& [scene, seed] = keys.at(c.key);
        results[scene].push_back(FromChild(c, scene, seed, a));
        if (progress) {
            std::fprintf(stderr, "\rmonkey: %zu/%zu plays   ", ++done, total);
            std::fflush(stderr);
        }
        // An empty list: a finished play asks for no further tasks.
        return std::vector<ChildTask>{};
    });
    if (progress) std::fputc('\n', stderr);
    bool all = true;
    for (auto& [scene, plays] : results) {
        // With several jobs the plays end in no fixed order. Sorting by seed gives the same
        // listing on each run, for the table as well as for --json.
        std::sort(plays.begin(), plays.end(),
                  [](const MonkeyResult& x, const MonkeyResult& y) { return x.seed < y.seed; });
        for (const MonkeyResult& r : plays)
            all = all && r.passed;
    }
    if (a.json) {
        for (const std::string& s : scenes)
            for (const MonkeyResult& r : results[s])
                std::cout << r.ToJson().dump() << '\n';
        std::cout.flush();
    } else {
        PrintMonkeyTable(scenes, results);
    }
    return all ? 0 : 1;
}

namespace {

// The least-squares slope of memory over time, in MB per hour.
std::optional<double> GrowthMbPerHour(const std::vector<std::pair<double, long>>& samples) {
    // Two points always fit a line exactly, so a slope is given only from three readings on.
    if (samples.size() < 3) return std::nullopt;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& [minutes, kb] : samples) {
        // Minutes become hours and kilobytes become megabytes before the sums, so the slope comes
        // out in MB per hour. Readings of 100, 101 and 102 MB at 0, 60 and 120 minutes give sums
        // 3, 303, 5 and 305, and (3 * 305 - 3 * 303) / (3 * 5 - 3 * 3) = 1.
        const double x = minutes / 60, y = static_cast<double>(kb) / 1024;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double n = static_cast<double>(samples.size());
    const double d = n * sxx - sx * sx;
    // The divisor is 0 when all readings share one time, and then there is no slope to give.
    if (d <= 0) return std::nullopt;
    return (n * sxy - sx * sy) / d;
}

}  // namespace

// Plays in this process until the wall clock reaches the asked minutes, taking a census each
// minute. The run fails on problems the Soak reports, on memory growth over the limit, or on an
// exception.
int RunSoakCommand(int argc, char** argv, const SceneRegistrar& registrar) {
    int minutes = 0;
    std::optional<int> warmup;
    std::uint64_t seed = 1;
    bool verbose = false;
    auto code =
        ParseOptions(argc, argv, kSoakUsage, [&](std::string_view s, auto value) -> std::optional<bool> {
            if (s == "--verbose") {
                verbose = true;
            } else if (s == "--minutes" || s == "--seed" || s == "--warmup") {
                auto v = value();
                if (!v) return std::nullopt;
                auto n = ParseCount(*v, s == "--seed" ? 999999 : 1440);
                if (!n) return BadValue(s, *v, "a whole number from 1");
                if (s == "--minutes") minutes = *n;
                if (s == "--seed") seed = static_cast<std::uint64_t>(*n);
                if (s == "--warmup") warmup = *n;
            } else {
                return false;
            }
            return true;
        });
    if (code) return *code;
    // 0 still stands for not given here, as --minutes takes whole numbers from 1.
    if (minutes == 0) {
        std::fprintf(stderr, "knot-levels: soak needs --minutes M\n%s", kSoakUsage);
        return 2;
    }
    Log::SetEchoToStderr(verbose);
    const auto read = ReadLevelScenes(registrar);
    if (!read) return 1;
    if (read->empty()) {
        std::fprintf(stderr, "knot-levels: the build list has no levels\n");
        return 1;
    }
    SoakOptions options;
    options.seed = seed;
    // Without --warmup, a run of 10 minutes warms up for 2 and one of 60 for 5. The 5.0 keeps the
    // division from rounding down: 3 minutes give 0.6.
    options.warmupMinutes = warmup ? *warmup : std::min(5.0, minutes / 5.0);

    using Clock = std::chrono::steady_clock;
    // A steady clock, so that setting the system time during a long run neither shortens nor
    // stretches it.
    const auto start = Clock::now();
    auto elapsedMinutes = [&] { return std::chrono::duration<double>(Clock::now() - start).count() / 60; };
    std::vector<std::pair<double, long>> samples;  // after the warm-up
    // How many entries of soak.problems() are already printed, so each is shown once, soon after
    // it appears.
    std::size_t problemsShown = 0;
    int printed = 0;
    int failures = 0;
    try {
        // Declared before the Soak, which plays in this folder, so that the Soak is destroyed
        // first.
        ScratchFolder data("knot-soak");
        Soak soak(registrar, options, data.path());
        std::printf("soak: %d minutes over %zu levels, seed %llu, warm-up %.1f minutes\n", minutes,
                    read->size(), static_cast<unsigned long long>(seed), options.warmupMinutes);
        std::fflush(stdout);
        auto line = [&](double at) {
            const Census c = TakeCensus(soak.engine());
            std::printf(
                "soak: minute %3.0f: resident %.1f MB (heap %.1f MB), %ld objects, %d bodies, %d joints, "
                "%d emitters (%d playing); %d level starts, %d wins, %d losses, %lld frames; in %s\n",
                at, static_cast<double>(c.residentKb) / 1024, static_cast<double>(c.heapKb) / 1024, c.objects,
                c.bodies, c.joints, c.emitters, c.voices, soak.levelStarts(), soak.wins(), soak.losses(),
                static_cast<long long>(soak.frames()),
                soak.currentLevel().empty() ? "the menu" : soak.currentLevel().c_str());
            std::fflush(stdout);
            // Readings before the end of the warm-up are printed but kept out of the slope, since
            // memory is still expected to grow then.
            if (soak.warm()) samples.emplace_back(at, c.residentKb);
        };
        line(0);
        while (true) {
            // The clock and the problems are looked at once per 30 frames, so a run can go past
            // its time by at most the rest of such a batch.
            for (int k = 0; k < 30; ++k)
                soak.Frame();
            const double at = elapsedMinutes();
            // Must come before the minute line below: with a warm-up of 5, the reading of minute 5
            // then already counts as a sample.
            if (!soak.warm() && at >= options.warmupMinutes) soak.EndWarmup();
            for (; problemsShown < soak.problems().size(); ++problemsShown)
                std::printf("soak: problem: %s\n", soak.problems()[problemsShown].c_str());
            // If one batch runs past several minutes, only the latest is printed: from printed 2,
            // a time of 5.4 gives one line, for minute 5.
            if (at >= printed + 1) {
                printed = static_cast<int>(at);
                line(printed);
            }
            // Tested after the minute line, so the last minute still gets its reading.
            if (at >= minutes) break;
        }
        const std::optional<double> growth = GrowthMbPerHour(samples);
        failures = soak.problemCount();
        char memory[96] = "not measured (too short after the warm-up)";
        // An unmeasured growth does not count as a failure. By default a run of 1 or 2 minutes has
        // too few readings for a slope.
        const bool grew = growth && *growth > options.maxGrowthMbPerHour;
        if (growth)
            std::snprintf(memory, sizeof memory, "%+.2f MB per hour after the warm-up%s", *growth,
                          grew ? " (over the limit of 1)" : "");
        std::printf(
            "soak: done after %.1f minutes: %d level starts, %d wins, %d losses; memory %s; %d problem%s\n",
            elapsedMinutes(), soak.levelStarts(), soak.wins(), soak.losses(), memory, failures,
            failures == 1 ? "" : "s");
        // Added only after the summary is printed, so the problem count there leaves out the
        // growth, which the memory text reports by itself.
        if (grew) ++failures;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "knot-levels: soak stopped: %s\n", e.what());
        return 1;
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace knot::tools
