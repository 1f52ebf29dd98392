#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "content/LevelCheck.h"

namespace knot::tools {

struct SolveOptions {
    int budget = 500;        // choices played per level at most
    std::uint64_t seed = 1;  // for the sample of choices
    int jobs = 1;
    int timeout = 300;  // wall-clock seconds per child process
    bool json = false;
    bool verbose = false;
    bool progress = false;           // show progress on stderr
    std::optional<double> maxShare;  // exit 1 for a level that wins more
    bool bands = false;              // exit 1 for a level over its difficulty band
};

// `knot-levels solve` over these level scenes, each measured in child
// processes of `self`; prints the table or the JSON lines; the exit status.
int RunSolve(const std::filesystem::path& self, const std::vector<std::string>& scenes,
             const SolveOptions& options);

// The child's part, in this process: `--survey` prints the level's knobs as
// one JSON line; `--try ROPES` (repeated; "tips" for the tip ropes as hinted)
// plays each choice in a fresh engine and prints one JSON line per play.
int RunSolveChild(const SceneRegistrar& registrar, const std::string& scene, bool survey,
                  const std::vector<std::string>& tries);

}  // namespace knot::tools
