#pragma once
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace knot {
class ScratchFolder;
}

namespace knot::editor {

// `knot-levels check --jitter 3` and then `solve` on the level as it stands
// in the editor, in the background: the text is written into a scratch
// content folder of its own, so the committed files are not touched.
class CheckRun {
  public:
    struct State {
        bool running = false;
        bool passed = false;
        std::string line;    // what the panel shows: the phase and its time, or the verdict
        std::string detail;  // the first problem, or the share's band
    };

    CheckRun();
    ~CheckRun();  // stops a run still going
    CheckRun(const CheckRun&) = delete;
    CheckRun& operator=(const CheckRun&) = delete;

    bool Start(const std::string& levelText, const std::string& fileName, const std::string& tag,
               std::string* error);
    bool running() const { return running_; }
    State state() const;

  private:
    void Work(std::filesystem::path tool, std::string tag);
    // Runs one command with the scratch content folder; its stdout, or none.
    std::optional<std::string> RunTool(const std::filesystem::path& tool,
                                       const std::vector<std::string>& args, int* status);
    void Set(std::string line, std::string detail = {});

    std::unique_ptr<ScratchFolder> scratch_;
    std::thread thread_;
    mutable std::mutex mutex_;
    State state_;
    std::atomic<bool> running_{false}, cancel_{false};
    std::atomic<pid_t> child_{0};
    std::chrono::steady_clock::time_point started_;
};

// The knot-levels program that came with this knot-today: beside it, in
// ../tools (a build tree) or ../bin.
std::optional<std::filesystem::path> FindLevelTool();

}  // namespace knot::editor
