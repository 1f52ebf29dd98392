#pragma once
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "content/LevelCheck.h"

namespace knot {

// One command for a child process, and the name its outcome comes back by.
struct ChildTask {
    std::string key;
    std::vector<std::string> command;  // a path and its arguments; never passed through a shell
};

// What became of a child: everything it wrote, and how it ended.
struct ChildOutcome {
    std::string key;
    std::string out, err;
    std::optional<std::string> startError;  // it could not be started
    std::string lost;                       // waiting for it failed (why)
    bool killed = false;                    // it ran past the timeout
    int status = 0;                         // the wait status, once it ended

    bool exitedCleanly() const;  // ended by itself with status 0
    // Why it gave no result, as a line for a report ("the check crashed (signal 11)").
    std::string WhyFailed(const std::string& what, double timeoutSeconds) const;
};

// Runs the tasks in child processes, up to `jobs` at a time, and hands each
// outcome to `done` as it comes; the tasks `done` returns join the queue. A
// child still running after `timeoutSeconds` of wall-clock time is killed.
void RunInChildren(std::deque<ChildTask> tasks, int jobs, double timeoutSeconds,
                   const std::function<std::vector<ChildTask>(ChildOutcome&&)>& done);

// The last `count` lines of a text, empty lines left out.
std::vector<std::string> LastLines(const std::string& text, std::size_t count);

// The command that checks one level scene in a process of its own and
// prints its LevelCheckResult as one JSON line on stdout.
using CheckCommand = std::function<std::vector<std::string>(const std::string& scene)>;

// Checks the scenes in child processes, up to `jobs` at a time: a crash or a
// hang there fails that level and nothing else. A child still running after
// `timeoutSeconds` of wall-clock time is killed and its level fails. The
// last lines a failed child wrote on stderr go into the result's errors.
// `progress`, when given, hears of each level done.
std::map<std::string, LevelCheckResult> RunChecksInChildren(
    const std::vector<std::string>& scenes, const CheckCommand& command, int jobs, double timeoutSeconds,
    const std::function<void(const LevelCheckResult&)>& progress = {});

}  // namespace knot
