// knot-levels: plays the game's levels headless and says which ones work.
//   knot-levels check [--level TAG] [--json] [--jobs N] [--timeout S] [--jitter N] [--seed N]
//   knot-levels solve [--level TAG] [--json] [--jobs N] [--budget N] [--seed N] [--max-share S] [--bands]
//   knot-levels list
//   knot-levels sheet --out DIR, knot-levels catalogue   (knot_levels_sheet.cpp)
//   knot-levels loudness [--level TAG] [--json]   (knot_levels_loudness.cpp)
//   knot-levels profile [--level TAG] [--json]   (knot_levels_profile.cpp)
//   knot-levels replay DIR [--json]   (knot_levels_replay.cpp)
//   knot-levels monkey [--level TAG] [--seeds N] [--seconds S] ..., knot-levels soak --minutes M
//     (knot_levels_monkey.cpp)
#include <unistd.h>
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

#include "LevelSolveRun.h"

#include "ToolCommon.h"
#include "content/Game.h"
#include "content/LevelCheck.h"
#include "content/LevelCheckRunner.h"
#include "engine/core/Log.h"
#include "flow/GameManager.h"
#include "knot_levels_loudness.h"
#include "knot_levels_format.h"
#include "knot_levels_monkey.h"
#include "knot_levels_profile.h"
#include "knot_levels_replay.h"
#include "knot_levels_sheet.h"

namespace {

using knot::tools::ParseCount;

// The defaults named here (timeout 300, budget 500, seed 1, up to 4 jobs) are plain text. The
// values in force are in Args, SolveOptions and main, so a change there needs one here too.
constexpr const char* kUsage =
    "usage: knot-levels check [--level TAG] [--json] [--jobs N] [--timeout S] [--jitter N] [--seed N]\n"
    "                         [--verbose]\n"
    "       knot-levels solve [--level TAG] [--json] [--jobs N] [--timeout S] [--budget N] [--seed N]\n"
    "                         [--max-share S] [--bands] [--verbose]\n"
    "       knot-levels list\n"
    "       knot-levels sheet --out DIR [--level TAG] [--jobs N] [--timeout S] [--json] [--verbose]\n"
    "       knot-levels catalogue [--solve FILE] [--check FILE] [--plot FILE.png]\n"
    "       knot-levels loudness [--level TAG|menu] [--json] [--jobs N]   (see loudness --help)\n"
    "       knot-levels profile [--level TAG] [--json]   (see knot-levels profile --help)\n"
    "       knot-levels format [--check] [FILE...]   (see knot-levels format --help)\n"
    "       knot-levels replay DIR [--json]   (see knot-levels replay --help)\n"
    "       knot-levels monkey [--level TAG] [--seeds N] [--seconds S] [--json] (see monkey --help)\n"
    "       knot-levels soak --minutes M   (see knot-levels soak --help)\n"
    "\n"
    "check  plays every level of the build twice, headless, each time in a fresh\n"
    "       engine with a fresh data folder, started the way a player starts it:\n"
    "         tips  the tip ropes drawn with the pointer: the level must be won;\n"
    "         idle  no rope drawn, normal time once drawing could begin: the level\n"
    "               must be lost within 30 s of game time.\n"
    "       With --jitter N the tips are played N more times, each press and release\n"
    "       at a random point of the knob's touch circle, with random pauses of\n"
    "       0-0.5 s of real time between ropes and no second stroke for a missed\n"
    "       one: each of these must be won too (seeded by --seed, default 1).\n"
    "       Prints a table, or with --json one line per level:\n"
    "         {\"level\":\"12-Name\",\"tipsWin\":true,\"idleLose\":true,\"gameSeconds\":...,...}\n"
    "       Exit status 0 when every level passes, 1 when one fails or the build\n"
    "       has no levels, 2 for bad arguments.\n"
    "solve  measures how many ways of spending each level's rope allowance win.\n"
    "       It lists the knobs a press can start from once drawing begins (after\n"
    "       any introduction); a choice is a set of RopeCount distinct pairs of\n"
    "       them (k knobs, r ropes: C(k(k-1)/2, r) choices), drawn with the pointer\n"
    "       in list order. In a level with CanCut each ready-made rope is also left\n"
    "       whole or swiped at its middle at one of 17 moments (0-4 s of normal\n"
    "       time, every 0.25 s), so each multiplies the choices by 18 (docs/levels.md).\n"
    "       Every choice is played when there are at most --budget\n"
    "       (default 500), else a sample of that many drawn with --seed (default 1);\n"
    "       the tip ropes are played as hinted as well. Each play runs in a fresh\n"
    "       engine and data folder. Prints a table, or with --json one line per level:\n"
    "         {\"level\":\"3-Name\",\"tag\":\"3\",\"knobs\":4,\"ropes\":2,\"choices\":15,\"cutRopes\":[],\n"
    "          \"cutChoices\":0,\"cutTried\":0,\"cutWon\":0,\"tried\":15,\n"
    "          \"won\":1,\"share\":0.067,\"winners\":[[\"a-b\",\"c-d\"]],\"tipWins\":true,\n"
    "          \"band\":null,\"overBand\":false}\n"
    "       Exit status 1 when a level could not be measured, or is over a limit:\n"
    "       --max-share S (a share, 0.25) or --bands (levels 1-5 none, 6-20 0.25,\n"
    "       21-50 0.15, later levels and missions 0.10); each is named on stderr.\n"
    "list   prints the level scenes of the build, one a line.\n"
    "sheet  pictures of every level's drawing phase and tip play's end, and a contact\n"
    "       sheet of them all (knot-levels sheet --help).\n"
    "catalogue  a Markdown table of the build's levels, and a plot of their curve\n"
    "       (knot-levels catalogue --help).\n"
    "\n"
    "  --level TAG     only the level with this tag (12, M3)\n"
    "  --json          one JSON object per level on stdout\n"
    "  --jobs N        child processes at once (default: up to 4)\n"
    "  --timeout S     wall-clock seconds one child process may take before it fails (default 300)\n"
    "  --jitter N      check: N more plays of the tips, pressed anywhere on the knobs\n"
    "  --seed N        check: the jitter's seed; solve: the sample's seed (default 1)\n"
    "  --budget N      solve: choices played per level at most (default 500)\n"
    "  --max-share S   solve: fail each level won by more than this share of its choices\n"
    "  --bands         solve: fail each level over the share of its difficulty band\n"
    "  --verbose       let the game's log through to stderr\n"
    "  -h, --help      print this help\n"
    "Progress goes to stderr while it is a terminal. solve runs itself as\n"
    "'solve --level TAG --survey' (lists the knobs) and '--try A-B,C-D/cuts:tie@0.5'\n"
    "(plays one choice, 'none' for no rope; 'tips' for the tip ropes), one JSON line each.\n";

// What Parse read from the command line. The initial values are the defaults for options that were
// not given.
struct Args {
    std::string command;
    std::string level;
    bool json = false;
    // 0 means that `--jobs` was not given, which the option itself cannot say as it starts at 1;
    // main then picks a number from the machine's threads.
    int jobs = 0;
    int timeout = 300;
    bool verbose = false;
    int jitter = 0;
    std::uint64_t seed = 1;
    // Parse sets only `budget`, `maxShare` and `bands` in here. main copies in the seed, jobs,
    // timeout and output flags from the fields above, which check uses as well.
    knot::tools::SolveOptions solve;
    bool survey = false;             // solve's child: list the knobs
    std::vector<std::string> tries;  // solve's child: play these choices
};

// Takes a number from 0 to 1, both included; none for anything else, such as "25%", "1.5" or a
// text of more than 12 characters.
std::optional<double> ParseShare(std::string_view text) {
    if (text.empty() || text.size() > 12) return std::nullopt;
    // strtod reads up to a terminating zero, which a string_view does not promise, hence the copy.
    std::string s(text);
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // `end` short of the last character means that text follows the number. The range test is
    // written as a negation so that NaN, for which both comparisons are false, is refused too.
    if (end != s.c_str() + s.size() || !(v >= 0 && v <= 1)) return std::nullopt;
    return v;
}

// Returns the exit code when the command line asks to stop before running.
std::optional<int> Parse(int argc, char** argv, Args& a) {
    // Without a command the help is an error message, so it goes to stderr with status 2; asked
    // for by `--help` it is the result and goes to stdout with 0.
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    a.command = argv[1];
    if (a.command == "-h" || a.command == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // main hands sheet, catalogue, replay and the like to their own functions before it calls
    // Parse, so a new command of that kind must be added there and not here.
    if (a.command != "check" && a.command != "solve" && a.command != "list") {
        std::fprintf(stderr, "knot-levels: unknown command '%s'\n%s", argv[1], kUsage);
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        std::string_view s = argv[i];
        // Moves `i` on to the option's value. After a call argv[i] is the value and argv[i - 1]
        // the option, which the messages below rely on; `s` still views the option.
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "knot-levels: %s needs a value\n", argv[i]);
                return std::nullopt;
            }
            return std::string_view(argv[++i]);
        };
        // `list` takes no option but help: the tests below ask for `plays` or for one command by
        // name, so with `list` they fall through to the unknown option.
        const bool plays = a.command == "check" || a.command == "solve";
        if (s == "-h" || s == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (s == "--json" && plays) {
            a.json = true;
        } else if (s == "--verbose" && plays) {
            a.verbose = true;
        } else if (s == "--bands" && a.command == "solve") {
            a.solve.bands = true;
        } else if (s == "--survey" && a.command == "solve") {
            a.survey = true;
        } else if (s == "--try" && a.command == "solve") {
            // May be given many times. The words keep their order, and the child plays them in
            // that order.
            auto v = value();
            if (!v) return 2;
            a.tries.emplace_back(*v);
        } else if (s == "--max-share" && a.command == "solve") {
            auto v = value();
            if (!v) return 2;
            // A refused share leaves this empty, which elsewhere means no limit, so the run has to
            // stop here rather than go on without one.
            a.solve.maxShare = ParseShare(*v);
            if (!a.solve.maxShare) {
                std::fprintf(stderr,
                             "knot-levels: --max-share takes a share from 0 to 1 (0.25), not '%.*s'\n",
                             static_cast<int>(v->size()), v->data());
                return 2;
            }
        } else if ((s == "--jitter" && a.command == "check") || ((s == "--budget") && a.command == "solve") ||
                   (s == "--seed" && plays)) {
            auto v = value();
            if (!v) return 2;
            // ParseCount reads at most 6 digits, so 999999 is the largest seed it can return. 0 is
            // refused for all three: to have no jitter plays, leave `--jitter` out.
            auto n = ParseCount(*v, s == "--seed" ? 999999 : s == "--jitter" ? 1000 : 100000);
            if (!n) {
                std::fprintf(stderr, "knot-levels: %s takes a whole number from 1, not '%.*s'\n", argv[i - 1],
                             static_cast<int>(v->size()), v->data());
                return 2;
            }
            if (s == "--jitter")
                a.jitter = *n;
            else if (s == "--budget")
                a.solve.budget = *n;
            else
                a.seed = static_cast<std::uint64_t>(*n);
        } else if (s == "--level" && plays) {
            auto v = value();
            if (!v) return 2;
            // NextTag serves only as a test of the tag's form here; its result is not used.
            // Whether the build has such a level is tested in main, once the scenes are read.
            if (v->empty() || !knot::GameManager::NextTag(std::string(*v))) {
                std::fprintf(stderr, "knot-levels: '%.*s' is not a level tag (12, M3)\n",
                             static_cast<int>(v->size()), v->data());
                return 2;
            }
            a.level = std::string(*v);
        } else if ((s == "--jobs" || s == "--timeout") && plays) {
            auto v = value();
            if (!v) return 2;
            // `--jobs 0` is refused, so the 0 in Args keeps its one meaning of not given.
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
    // The solve child plays the first scene left after the `--level` filter; without a tag that
    // would be whichever level leads the build list.
    if ((a.survey || !a.tries.empty()) && a.level.empty()) {
        std::fprintf(stderr, "knot-levels: --survey and --try play one level: give --level TAG\n");
        return 2;
    }
    return std::nullopt;
}

// `good` is the word for a play that passed, not for one that was won: an idle play passes by
// being lost, so its caller gives "lost".
const char* Word(const knot::LevelPlay& p, const char* good, const char* bad) {
    return p.passed ? good : bad;
}

// Gives the plays won out of those made, such as "5/5" or "3/5 FAIL".
std::string JitterWord(const knot::LevelCheckResult& r) {
    const auto won =
        std::count_if(r.jitter.begin(), r.jitter.end(), [](const knot::LevelPlay& p) { return p.passed; });
    return std::to_string(won) + "/" + std::to_string(r.jitter.size()) + (r.jitterPassed() ? "" : " FAIL");
}

// Fills up with spaces on the right. A text already as wide or wider is returned whole, so it may
// push the rest of its row to the right but loses nothing.
std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// Prints a row per level, then the reasons for its failed plays indented below it. The jitter
// column is there only if at least one level has jitter plays, so the first loop must see all
// results before the heading is printed.
void PrintTable(const std::vector<knot::LevelCheckResult>& results) {
    std::size_t width = 5;
    bool jitter = false;
    for (const auto& r : results) {
        width = std::max(width, r.level.size());
        jitter = jitter || !r.jitter.empty();
    }
    // The heading "jitter    " is 10 wide, the same width that the rows give to Padded.
    std::printf("%-*s  %-5s  %-5s  %s%8s\n", static_cast<int>(width), "level", "tips", "idle",
                jitter ? "jitter    " : "", "game s");
    int failed = 0;
    for (const auto& r : results) {
        // Adds up the game time of all the level's plays: tips, idle and each jitter play.
        double seconds = r.tips.totalGameSeconds + r.idle.totalGameSeconds;
        for (const auto& p : r.jitter)
            seconds += p.totalGameSeconds;
        std::printf("%-*s  %-5s  %-5s  %s%8.1f\n", static_cast<int>(width), r.level.c_str(),
                    Word(r.tips, "won", "FAIL"), Word(r.idle, "lost", "FAIL"),
                    jitter ? Padded(JitterWord(r), 10).c_str() : "", seconds);
        // Counts levels and not plays: one whose tips and idle play both fail adds 1.
        if (!r.passed()) ++failed;
        // A level that failed as a whole (it crashed, say) says so once.
        const bool same = !r.tips.passed && !r.idle.passed && r.tips.problems == r.idle.problems &&
                          r.tips.errors == r.idle.errors;
        // When both plays failed with the same texts they are printed once, in the turn of the
        // tips and under the name "level"; the idle turn is then skipped.
        for (const auto* play : {&r.tips, &r.idle}) {
            if (play->passed || (same && play == &r.idle)) continue;
            const char* name = same ? "level" : play == &r.tips ? "tips" : "idle";
            for (const std::string& p : play->problems)
                std::printf("    %s: %s\n", name, p.c_str());
            for (const std::string& e : play->errors)
                std::printf("    %s: logged: %s\n", name, e.c_str());
        }
        // Jitter plays are numbered from 1 in the output. Only the failed ones are listed, so the
        // numbers may have gaps.
        for (std::size_t i = 0; i < r.jitter.size(); ++i) {
            const knot::LevelPlay& play = r.jitter[i];
            if (play.passed) continue;
            for (const std::string& p : play.problems)
                std::printf("    jitter %zu: %s\n", i + 1, p.c_str());
            for (const std::string& e : play.errors)
                std::printf("    jitter %zu: logged: %s\n", i + 1, e.c_str());
        }
    }
    std::printf("%zu level%s checked, %d failed\n", results.size(), results.size() == 1 ? "" : "s", failed);
}

}  // namespace

// Commands with options of their own are sent off first with the full argument list, since Parse
// would refuse their names. What is left is check, solve and list, which share the reading of the
// build list and the sorting of scenes by tag. Returns 0 for success, 1 for a failed level or run
// and 2 for bad arguments.
int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "sheet")
        return knot::tools::RunSheet(argc, argv, [](knot::Engine& engine, const knot::GameOptions& options) {
            knot::RegisterGameScenes(engine, options);
        });
    if (argc >= 2 && std::string_view(argv[1]) == "catalogue") return knot::tools::RunCatalogue(argc, argv);
    if (argc >= 2 && std::string_view(argv[1]) == "loudness")
        return knot::RunLoudness(argc, argv, [](knot::Engine& engine, const knot::GameOptions& options) {
            knot::RegisterGameScenes(engine, options);
        });
    if (argc >= 2 && std::string_view(argv[1]) == "profile") return knot::RunProfileCommand(argc, argv);
    if (argc >= 2 && std::string_view(argv[1]) == "format") return knot::tools::RunFormat(argc, argv);
    if (argc >= 2 && std::string_view(argv[1]) == "replay") return knot::RunReplayCommand(argc, argv);
    if (argc >= 2 && (std::string_view(argv[1]) == "monkey" || std::string_view(argv[1]) == "soak")) {
        const knot::SceneRegistrar game = [](knot::Engine& engine, const knot::GameOptions& options) {
            knot::RegisterGameScenes(engine, options);
        };
        return std::string_view(argv[1]) == "monkey" ? knot::tools::RunMonkeyCommand(argc, argv, game)
                                                     : knot::tools::RunSoakCommand(argc, argv, game);
    }
    Args args;
    // Parse returns a code both for errors and for `--help`; only an empty result means go on.
    if (auto code = Parse(argc, argv, args)) return *code;
    knot::Log::SetEchoToStderr(args.verbose);
    const knot::SceneRegistrar registrar = [](knot::Engine& engine, const knot::GameOptions& options) {
        knot::RegisterGameScenes(engine, options);
    };

    const auto read = knot::tools::ReadLevelScenes(registrar);
    if (!read) return 1;
    const std::vector<std::string>& scenes = *read;
    // Lists the build as it stands, before the sorting by tag, so scenes that share a tag all
    // appear.
    if (args.command == "list") {
        for (const std::string& s : scenes)
            std::printf("%s\n", s.c_str());
        return 0;
    }

    // The game loads the first scene of a tag; a later one with the same tag is never played.
    std::map<std::string, std::string> firstOfTag;
    // Holds one scene per tag in build order. `results` starts with the scenes that lost their tag
    // to an earlier one; the checks add theirs later.
    std::vector<std::string> toPlay;
    std::map<std::string, knot::LevelCheckResult> results;
    for (const std::string& s : scenes) {
        const std::string tag = knot::GameManager::TagOf(s);
        // Filtered before the tag is entered, so with `--level` the maps hold that one tag only.
        if (!args.level.empty() && tag != args.level) continue;
        // emplace leaves an existing entry alone, so `it` points to the first scene of the tag
        // either way. With "12-A" before "12-B", the first is played and the second gets a failed
        // result that names "12-A".
        auto [it, fresh] = firstOfTag.emplace(tag, s);
        if (fresh)
            toPlay.push_back(s);
        else
            results[s] = knot::FailedCheck(
                s, "its tag " + tag + " is taken by '" + it->second + "', which the game loads instead");
    }
    // Comes before the test for an empty build, so a `--level` that matches nothing is a bad
    // argument with status 2 even when the build has no levels.
    if (!args.level.empty() && toPlay.empty()) {
        std::fprintf(stderr, "knot-levels: the build has no level with the tag %s\n", args.level.c_str());
        return 2;
    }
    // A build without levels is a broken build list, not a clean bill.
    if (scenes.empty()) {
        std::fprintf(stderr, "knot-levels: the build list has no levels\n");
        return 1;
    }

    // hardware_concurrency may return 0 when the number is unknown, and the clamp makes that 1. 2
    // threads give 2 jobs, 16 give 4.
    if (args.jobs == 0) args.jobs = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    // Progress is rewritten in place with carriage returns, which would only clutter a file or a
    // pipe.
    const bool progress = ::isatty(STDERR_FILENO) == 1;
    // This process is a child of solve. It returns before the code that starts children, and
    // toPlay has an entry here because Parse demanded `--level` and the test above found the tag.
    if (args.command == "solve" && (args.survey || !args.tries.empty()))
        return knot::tools::RunSolveChild(registrar, toPlay.front(), args.survey, args.tries);
    // These are the very conditions that the children of check are started with: one tag and
    // `--jobs 1`. Without this case each child would start another child, and so on without end.
    const bool inProcess = args.command == "check" && toPlay.size() == 1 && args.jobs == 1;
    std::filesystem::path self;
    // The program's path is needed only to start children, so a check in this process works even
    // where the path cannot be found.
    if (!inProcess) {
        auto found = knot::tools::SelfPath("plays");
        if (!found) return 1;
        self = *found;
    }
    if (args.command == "solve") {
        // At this point `results` holds only scenes whose tag was taken. solve has no row for
        // them, so they are named on stderr.
        for (const auto& [scene, r] : results)
            std::fprintf(stderr, "knot-levels: %s: %s\n", scene.c_str(), r.tips.problems.front().c_str());
        knot::tools::SolveOptions options = args.solve;
        options.seed = args.seed;
        options.jobs = args.jobs;
        options.timeout = args.timeout;
        options.json = args.json;
        options.verbose = args.verbose;
        options.progress = progress;
        const int code = knot::tools::RunSolve(self, toPlay, options);
        // A taken tag fails the run even if all measured levels are within their limits.
        return results.empty() ? code : 1;
    }
    if (inProcess) {
        // Keeps its place beside a taken-tag result for another scene, so both reach the report.
        results[toPlay.front()] = knot::CheckLevel(registrar, toPlay.front(), {}, args.jitter, args.seed);
    } else {
        // Each child checks one level in-process and prints its line.
        auto command = [&](const std::string& scene) {
            // The child finds the scene again by its tag, which works because toPlay holds the
            // first scene of each. `--timeout` is not passed on: the limit is kept on this side,
            // by the call that runs the children.
            std::vector<std::string> words = {
                self.string(), "check", "--level", knot::GameManager::TagOf(scene), "--json", "--jobs", "1"};
            // The seed matters only to jitter plays, so both are passed together or not at all.
            if (args.jitter > 0)
                words.insert(words.end(),
                             {"--jitter", std::to_string(args.jitter), "--seed", std::to_string(args.seed)});
            if (args.verbose) words.push_back("--verbose");
            return words;
        };
        std::size_t done = 0;
        // Counts the finished levels through a reference to `done`, so it must not be called after
        // this block ends.
        auto show = [&](const knot::LevelCheckResult&) {
            std::fprintf(stderr, "\rcheck: %zu/%zu levels   ", ++done, toPlay.size());
            std::fflush(stderr);
        };
        // merge adds the new results and keeps entries already there. None clash: the entries so
        // far are for scenes that are not in toPlay.
        results.merge(knot::RunChecksInChildren(
            toPlay, command, args.jobs, args.timeout,
            progress ? std::function<void(const knot::LevelCheckResult&)>(show) : nullptr));
        if (progress) std::fputc('\n', stderr);
    }

    // The map is sorted as text, which puts "10-A" before "2-B"; going through `scenes` again
    // restores the order of the build.
    std::vector<knot::LevelCheckResult> ordered;
    bool allPassed = true;
    for (const std::string& s : scenes) {
        auto it = results.find(s);
        // Scenes that `--level` filtered out have no result and are passed over.
        if (it == results.end()) continue;
        // Taken tags are in `results` too, so they count against the exit status like a lost play.
        allPassed = allPassed && it->second.passed();
        ordered.push_back(it->second);
    }
    // The order and the set of levels are the same in both forms; JSON gives one object per line,
    // which a parent check can read from its child.
    if (args.json) {
        for (const auto& r : ordered)
            std::cout << r.ToJson().dump() << '\n';
        std::cout.flush();
    } else {
        PrintTable(ordered);
    }
    return allPassed ? 0 : 1;
}
