// knot-levels loudness: records each level's tip play and the menu alone and
// measures the mix (EBU R128 by ffmpeg's ebur128 filter, clicks by our own
// detector).
#include "knot_levels_loudness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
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
#include "content/Game.h"
#include "content/LevelCheck.h"
#include "content/Loudness.h"
#include "engine/core/Log.h"
#include "flow/GameManager.h"

// Handed to posix_spawn so that each child runs with this process's environment.
extern char** environ;

namespace {

using knot::tools::ParseCount;

struct Args {
    std::string level;  // a tag, "menu", or empty for all
    bool json = false;
    // 0 means --jobs was not given; RunLoudness then picks a number from the machine's threads.
    int jobs = 0;
    int timeout = 300;
    bool verbose = false;
    std::string keep;  // a folder for the recordings
};

// The bands the mix is held to, at the default settings.
constexpr double kPlayTarget = -18, kMenuTarget = -20, kBand = 3;
// The limit itself passes: Verdict objects only to a peak above it.
constexpr double kMaxTruePeak = -1;
constexpr double kBedUnderMin = 6, kBedUnderMax = 12;

// An empty return means carry on with the filled Args; a number is the exit status to leave with,
// 0 after printing help and 2 for a bad argument.
std::optional<int> Parse(int argc, char** argv, Args& a) {
    for (int i = 2; i < argc; ++i) {
        std::string_view s = argv[i];
        // Takes the next word and moves the loop's own i onto it, so the value is not read again
        // as an option. After a call, argv[i] is the value and argv[i - 1] the option, which is
        // why the count message below uses i - 1.
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "knot-levels: %s needs a value\n", argv[i]);
                return std::nullopt;
            }
            return std::string_view(argv[++i]);
        };
        if (s == "-h" || s == "--help") {
            std::fputs(knot::kLoudnessUsage, stdout);
            return 0;
        } else if (s == "--json") {
            a.json = true;
        } else if (s == "--verbose") {
            a.verbose = true;
        } else if (s == "--level") {
            auto v = value();
            if (!v) return 2;
            // Checks only that the word has the form of a tag. Whether the build has a level with
            // that tag is found out in RunLoudness, once the scenes are read.
            if (*v != knot::kMenuName && (v->empty() || !knot::GameManager::NextTag(std::string(*v)))) {
                std::fprintf(stderr, "knot-levels: '%.*s' is not a level tag (12, M3) or 'menu'\n",
                             static_cast<int>(v->size()), v->data());
                return 2;
            }
            a.level = std::string(*v);
        } else if (s == "--keep") {
            auto v = value();
            if (!v || v->empty()) return 2;
            // Made absolute here, so the same folder is meant wherever it is used later, also when
            // it is passed on to a child.
            a.keep = std::filesystem::absolute(std::string(*v)).string();
        } else if (s == "--jobs" || s == "--timeout") {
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
            std::fprintf(stderr, "knot-levels: unknown option '%s' for loudness\n%s", argv[i],
                         knot::kLoudnessUsage);
            return 2;
        }
    }
    return std::nullopt;
}

// Makes a row for a level that gave no figures. The problem text is enough to fail it, since
// Verdict starts from the row's own problems.
knot::LoudnessResult Failed(const std::string& name, const std::string& problem) {
    knot::LoudnessResult r;
    r.name = name;
    r.problems.push_back(problem);
    return r;
}

// One running measurement. The out descriptor is the read end of the pipe on the child's stdout;
// -1 in it marks that no more output is expected and the process can be waited for.
struct Child {
    std::string name;
    pid_t pid = -1;
    int out = -1;
    std::string text;
    std::chrono::steady_clock::time_point started;
    bool killed = false;
};

// Each child measures one level in-process and prints its JSON line; a crash
// or a hang there fails that level only.
std::map<std::string, knot::LoudnessResult> RunChildren(const std::filesystem::path& self,
                                                        const std::vector<std::string>& names,
                                                        const Args& a) {
    std::map<std::string, knot::LoudnessResult> results;
    std::deque<std::string> waiting(names.begin(), names.end());
    std::vector<Child> running;
    const auto timeout = std::chrono::seconds(a.timeout);
    // Each round fills the free slots, collects output, then reaps. A name leaves the loop only
    // with an entry in results, be it a measurement or a failure, so the caller finds one for each
    // name.
    while (!waiting.empty() || !running.empty()) {
        while (!waiting.empty() && static_cast<int>(running.size()) < a.jobs) {
            Child c;
            c.name = waiting.front();
            waiting.pop_front();
            // The child's --level takes a tag, not a scene name, while results stay keyed by the
            // scene name; the menu's name serves as both.
            const std::string tag = c.name == knot::kMenuName ? c.name : knot::GameManager::TagOf(c.name);
            // One level together with --jobs 1 makes the child measure in its own process. Without
            // the --jobs 1 it could choose a higher default and start a child of its own, and so
            // on without end.
            std::vector<std::string> words = {self.string(), "loudness", "--level", tag,
                                              "--json",      "--jobs",   "1"};
            if (a.verbose) words.push_back("--verbose");
            if (!a.keep.empty()) words.insert(words.end(), {"--keep", a.keep});
            // These pointers lead into the strings of words, so words must not change from here
            // until the spawn.
            std::vector<char*> argv;
            for (std::string& w : words)
                argv.push_back(w.data());
            argv.push_back(nullptr);
            int fds[2];
            // Both ends close by themselves when the child's program starts; only the copy that
            // dup2 puts on descriptor 1 lacks the flag and stays open there.
            if (::pipe2(fds, O_CLOEXEC) != 0) {
                results[c.name] = Failed(c.name, std::string("could not start: ") + std::strerror(errno));
                continue;
            }
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
            if (!a.verbose) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            // posix_spawn returns its error number instead of setting errno, hence strerror(rc)
            // below.
            const int rc = ::posix_spawn(&c.pid, argv[0], &actions, nullptr, argv.data(), environ);
            posix_spawn_file_actions_destroy(&actions);
            ::close(fds[1]);
            if (rc != 0) {
                ::close(fds[0]);
                results[c.name] = Failed(c.name, std::string("could not start: ") + std::strerror(rc));
                continue;
            }
            c.out = fds[0];
            c.started = std::chrono::steady_clock::now();
            running.push_back(std::move(c));
        }
        std::vector<pollfd> fds;
        for (const Child& c : running)
            if (c.out >= 0) fds.push_back({c.out, POLLIN, 0});
        // Waits at most 100 ms, so time limits are still checked while the children are silent.
        if (!fds.empty()) ::poll(fds.data(), fds.size(), 100);
        for (Child& c : running) {
            if (c.out < 0) continue;
            // Matched by descriptor, not by index: children whose pipe is closed have no entry in
            // fds, so the two lists can be out of step.
            const auto it =
                std::find_if(fds.begin(), fds.end(), [&](const pollfd& p) { return p.fd == c.out; });
            if (it == fds.end() || !(it->revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            // One read a round for each ready child; longer output is gathered over several
            // rounds. Zero bytes means the write end is closed, and an interrupted read is simply
            // tried again next round.
            const ssize_t n = ::read(c.out, buf, sizeof buf);
            if (n > 0) {
                c.text.append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                ::close(c.out);
                c.out = -1;
            }
        }
        // The index moves on only when the child stays, because erasing brings the next child into
        // the same place.
        for (std::size_t i = 0; i < running.size();) {
            Child& c = running[i];
            if (!c.killed && std::chrono::steady_clock::now() - c.started > timeout) {
                ::kill(c.pid, SIGKILL);  // our own child, by its id
                c.killed = true;
                if (c.out >= 0) ::close(c.out);
                c.out = -1;
            }
            // While the pipe is open, output may still arrive, so the child is not reaped yet and
            // the end of its text is not lost.
            if (c.out >= 0) {
                ++i;
                continue;
            }
            int status = 0;
            // A closed pipe does not prove that the process has ended, so an ordinary child is
            // only asked and looked at again next round. After SIGKILL the end is certain, and
            // waiting for it is fine.
            const pid_t done = ::waitpid(c.pid, &status, c.killed ? 0 : WNOHANG);
            if (done == 0) {
                ++i;
                continue;
            }
            std::optional<knot::LoudnessResult> parsed;
            std::size_t start = 0;
            while (start < c.text.size()) {
                std::size_t end = c.text.find('\n', start);
                if (end == std::string::npos) end = c.text.size();
                // Parsing with exceptions off lets other lines on stdout pass by. Only a result
                // bearing this child's name counts, and the last such line wins.
                auto j = nlohmann::json::parse(c.text.substr(start, end - start), nullptr, false);
                if (auto r = knot::LoudnessResult::FromJson(j); r && r->name == c.name) parsed = std::move(r);
                start = end + 1;
            }
            // The exit status is not consulted when there is a result: a child also exits with 1
            // when its level was measured but lies outside the targets. A timeout outranks even a
            // complete result.
            if (parsed && !c.killed)
                results[c.name] = *parsed;
            else if (c.killed)
                results[c.name] =
                    Failed(c.name, "took more than " + std::to_string(a.timeout) + " s; stopped");
            else if (done == c.pid && WIFSIGNALED(status))
                results[c.name] = Failed(c.name, "crashed (signal " + std::to_string(WTERMSIG(status)) + ")");
            else
                results[c.name] = Failed(c.name, "ended with no result");
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return results;
}

// The figures outside their bands, in words; empty when the row is good.
std::vector<std::string> Verdict(const knot::LoudnessResult& r) {
    // Problems recorded with the row come first. Without a measurement they are all there is, as
    // the figures would mean nothing.
    std::vector<std::string> out = r.problems;
    if (!r.measured) return out;
    char text[160];
    const bool menu = r.name == knot::kMenuName;
    const double target = menu ? kMenuTarget : kPlayTarget;
    // The edges belong to the band: a play at -15.0 is exactly 3 from -18 and passes, while -14.9
    // is 3.1 away and is reported.
    if (std::fabs(r.mix.integrated - target) > kBand) {
        std::snprintf(text, sizeof text, "integrated %.1f LUFS is outside %.0f +- %.0f", r.mix.integrated,
                      target, kBand);
        out.push_back(text);
    }
    if (r.mix.truePeak > kMaxTruePeak) {
        std::snprintf(text, sizeof text, "true peak %.1f dBTP is above %.0f", r.mix.truePeak, kMaxTruePeak);
        out.push_back(text);
    }
    // With the loudest moment at -14 and the bed at -22 the bed is 8 under, inside 6 to 12. The
    // menu is exempt from this check.
    const double under = r.mix.maxMomentary - r.bed;
    if (!menu && (under < kBedUnderMin || under > kBedUnderMax)) {
        std::snprintf(text, sizeof text, "the bed is %.1f LU under the loudest moment, not %.0f to %.0f",
                      under, kBedUnderMin, kBedUnderMax);
        out.push_back(text);
    }
    for (const knot::Click& c : r.clicks) {
        std::snprintf(text, sizeof text, "click at %.3f s: a step of %.4f where %.4f is usual", c.seconds,
                      c.jump, c.expected);
        out.push_back(text);
    }
    return out;
}

void PrintTable(const std::vector<knot::LoudnessResult>& rows) {
    // The length of the heading "level", the least the first column needs; longer names widen it.
    std::size_t width = 5;
    for (const auto& r : rows)
        width = std::max(width, r.name.size());
    std::printf("%-*s  %7s  %6s  %7s  %7s  %7s  %6s  %6s\n", static_cast<int>(width), "level", "LUFS", "LRA",
                "dBTP", "loudest", "bed", "under", "clicks");
    int failed = 0;
    for (const auto& r : rows) {
        if (r.measured)
            std::printf("%-*s  %7.1f  %6.1f  %7.1f  %7.1f  %7.1f  %6.1f  %6zu\n", static_cast<int>(width),
                        r.name.c_str(), r.mix.integrated, r.mix.range, r.mix.truePeak, r.mix.maxMomentary,
                        r.bed, r.mix.maxMomentary - r.bed, r.clicks.size());
        else
            std::printf("%-*s  %7s\n", static_cast<int>(width), r.name.c_str(), "-");
        const auto problems = Verdict(r);
        // Counts rows, not problems: a level with a high peak and two clicks adds one.
        if (!problems.empty()) ++failed;
        for (const std::string& p : problems)
            std::printf("    %s\n", p.c_str());
    }
    std::printf(
        "%zu measured, %d outside the targets (play %.0f, menu %.0f LUFS +- %.0f; true peak <= %.0f dBTP; "
        "bed %.0f-%.0f LU under the loudest 400 ms; no clicks)\n",
        rows.size(), failed, kPlayTarget, kMenuTarget, kBand, kMaxTruePeak, kBedUnderMin, kBedUnderMax);
}

}  // namespace

namespace knot {

// Settles the arguments, the ffmpeg check and the list of names before anything is recorded, then
// measures and judges. Bad arguments and an unknown tag give 2; a missing requirement or a row
// with a problem gives 1.
int RunLoudness(int argc, char** argv, const SceneRegistrar& registrar) {
    Args args;
    if (auto code = Parse(argc, argv, args)) return *code;
    Log::SetEchoToStderr(args.verbose);
    if (!FfmpegAvailable()) {
        std::fprintf(stderr, "knot-levels: %s is missing; scripts/setup installs Debian's ffmpeg\n",
                     kFfmpegPath);
        return 1;
    }
    const auto read = tools::ReadLevelScenes(registrar);
    if (!read) return 1;
    const std::vector<std::string>& scenes = *read;
    if (scenes.empty()) {
        std::fprintf(stderr, "knot-levels: the build list has no levels\n");
        return 1;
    }
    std::vector<std::string> names;
    if (args.level.empty() || args.level == kMenuName) names.push_back(kMenuName);
    if (args.level != kMenuName)
        for (const std::string& s : tools::FirstSceneOfEachTag(scenes, args.level))
            names.push_back(s);
    // Only a tag can leave the list empty, since a full run and a menu run have both added the
    // menu by now.
    if (names.empty()) {
        std::fprintf(stderr, "knot-levels: the build has no level with the tag %s\n", args.level.c_str());
        return 2;
    }
    // hardware_concurrency may return 0 when the count is unknown, which the clamp raises to 1; 2
    // threads give 2 jobs and 16 give 4.
    if (args.jobs == 0) args.jobs = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));

    std::map<std::string, LoudnessResult> results;
    // This is the branch the children take. A single level with more jobs allowed still goes
    // through a child, and only there does --timeout apply.
    if (names.size() == 1 && args.jobs == 1) {
        results[names.front()] = MeasureLevelLoudness(registrar, names.front(), args.keep);
    } else {
        const auto self = tools::SelfPath("plays");
        if (!self) return 1;
        results = RunChildren(*self, names, args);
    }
    std::vector<LoudnessResult> rows;
    bool good = true;
    // Rows follow the order of names, menu first, whatever order the children finished in.
    for (const std::string& n : names) {
        rows.push_back(results[n]);
        good = good && Verdict(rows.back()).empty();
    }
    if (args.json) {
        for (const auto& r : rows)
            std::cout << r.ToJson().dump() << '\n';
        std::cout.flush();
    } else {
        PrintTable(rows);
    }
    return good ? 0 : 1;
}

}  // namespace knot
