#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "content/LevelCheck.h"

namespace knot {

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
