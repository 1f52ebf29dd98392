/*
 * Checks the level in the editor on a worker thread, so that the window keeps drawing. Start puts
 * the level's text and a small build.json into a scratch folder and starts Work, which runs the
 * tool's check and, if that exits with zero, its solve; RunTool starts each child and collects its
 * stdout. The other side polls state(), which copies the shared State under the mutex, while
 * running_, cancel_ and child_ are atomics that both threads touch.
 */
#include "editor/EditorCheck.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/platform/FileIO.h"
#include "util/ScratchFolder.h"

// POSIX leaves this declaration to the program; RunTool copies it to build the child's
// environment.
extern char** environ;

namespace knot::editor {

// The link leads to the running binary itself, so the search does not depend on the working
// directory. The first candidate that exists wins.
std::optional<std::filesystem::path> FindLevelTool() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    for (const auto& p :
         {self.parent_path() / "knot-levels", self.parent_path() / ".." / "tools" / "knot-levels",
          self.parent_path() / ".." / "bin" / "knot-levels"}) {
        if (std::filesystem::exists(p, ec)) return p;
    }
    return std::nullopt;
}

CheckRun::CheckRun() = default;

// cancel_ is set before the kill, so that Work, woken by the end of the tool's output, finds it
// set and does not go on to solve. The join must follow: the thread uses this object, and
// destroying a joinable std::thread ends the program.
CheckRun::~CheckRun() {
    cancel_ = true;
    if (pid_t pid = child_) kill(pid, SIGTERM);
    if (thread_.joinable()) thread_.join();
}

// Meant for one run per object: only the destructor joins thread_, and assigning over a joinable
// thread ends the program.
bool CheckRun::Start(const std::string& levelText, const std::string& fileName, const std::string& tag,
                     std::string* error) {
    std::optional<std::filesystem::path> tool = FindLevelTool();
    if (!tool) {
        *error = "check: no knot-levels beside this program";
        return false;
    }
    try {
        scratch_ = std::make_unique<ScratchFolder>("knot-edit-check");
    } catch (const std::exception& e) {
        *error = std::string("check: ") + e.what();
        return false;
    }
    // The level alone in a build of its own, under the name it has.
    std::filesystem::create_directories(scratch_->path() / "levels");
    nlohmann::json build = {{"scenes", {"Splash", "MainScene", "levels/" + fileName}}};
    if (!WriteFileAtomically(scratch_->path() / "levels" / fileName, levelText, error) ||
        !WriteFileAtomically(scratch_->path() / "build.json", build.dump(2) + "\n", error))
        return false;
    // Set before the thread exists, so a caller that polls right after Start sees a run going;
    // Set() also copies this flag into state_.
    running_ = true;
    started_ = std::chrono::steady_clock::now();
    Set("checking: the tips with jitter, and idle");
    // The tool's path and the tag are captured by value, since Start's locals and the caller's
    // strings may be gone while Work runs.
    thread_ = std::thread([this, t = *tool, tag] { Work(t, tag); });
    return true;
}

CheckRun::State CheckRun::state() const {
    std::lock_guard lock(mutex_);
    // The seconds are added to the copy; in state_ itself they would pile up with each poll.
    State s = state_;
    if (running_) {
        auto secs =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started_);
        s.line += "  " + std::to_string(secs.count()) + " s";
    }
    return s;
}

void CheckRun::Set(std::string line, std::string detail) {
    std::lock_guard lock(mutex_);
    state_.line = std::move(line);
    state_.detail = std::move(detail);
    state_.running = running_;
}

std::optional<std::string> CheckRun::RunTool(const std::filesystem::path& tool,
                                             const std::vector<std::string>& args, int* status) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The argument list goes to the program as it stands: no shell reads it.
    std::vector<std::string> argv = {tool.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    // The scratch folder's entry replaces an inherited one, so the tool finds just one
    // KNOT_CONTENT_DIR.
    std::vector<std::string> env = {"KNOT_CONTENT_DIR=" + scratch_->path().string()};
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("KNOT_CONTENT_DIR=", 0) != 0) env.emplace_back(*e);
    // Pointers are taken only once env is complete, as a growing vector would move its strings.
    std::vector<char*> cenv;
    for (auto& e : env)
        cenv.push_back(e.data());
    cenv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, tool.c_str(), &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    // Without this the parent would hold a write end of its own pipe, and the read loop would
    // never see its end.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return std::nullopt;
    }
    child_ = pid;
    std::string out;
    char buf[4096];
    ssize_t n;
    // Reads to the end before waiting: a tool with more output than the pipe holds would block,
    // and waitpid with it.
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    // Cleared once the child is reaped, as its pid may then go to another process.
    child_ = 0;
    *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

void CheckRun::Work(std::filesystem::path tool, std::string tag) {
    auto finish = [this](bool passed, std::string line, std::string detail) {
        running_ = false;
        std::lock_guard lock(mutex_);
        state_ = {false, passed, std::move(line), std::move(detail)};
    };
    int status = 0;
    auto out = RunTool(tool, {"check", "--level", tag, "--jitter", "3", "--json", "--jobs", "2"}, &status);
    if (cancel_) return finish(false, "check stopped", "");
    if (!out) return finish(false, "check: knot-levels could not be started", "");
    std::string problem;
    try {
        // Only the first line of the output is parsed.
        nlohmann::json j = nlohmann::json::parse(out->substr(0, out->find('\n')));
        for (const char* play : {"tips", "idle"}) {
            if (j.contains(play) && j[play].contains("problems") && !j[play]["problems"].empty())
                problem = std::string(play) + ": " + j[play]["problems"][0].get<std::string>();
        }
        if (problem.empty() && j.contains("jitter"))
            for (const auto& p : j["jitter"])
                if (p.contains("problems") && !p["problems"].empty() && problem.empty())
                    problem = "jitter: " + p["problems"][0].get<std::string>();
    } catch (const std::exception&) {
        problem = status == 0 ? "" : "the check wrote no verdict";
    }
    // The exit status alone decides; the JSON only supplies the reason shown.
    if (status != 0) return finish(false, "check: fails", problem);
    Set("check passes; solving: the share of choices that win");
    out = RunTool(tool, {"solve", "--level", tag, "--json", "--jobs", "2"}, &status);
    if (cancel_) return finish(false, "check stopped", "");
    try {
        nlohmann::json j = nlohmann::json::parse(out ? out->substr(0, out->find('\n')) : std::string());
        char line[160];
        // The share is a fraction: 5 wins of 40 with share 0.125 read as 12.5 %.
        std::snprintf(line, sizeof line, "check passes; won by %d of %d choices (%.1f %%)", j.value("won", 0),
                      j.value("tried", 0), 100 * j.value("share", 0.0));
        // A band of 0.3 with overBand set reads "band 30 %: over it"; the comparison is the tool's
        // own.
        std::string band =
            j.contains("band") && j["band"].is_number()
                ? "band " + std::to_string(static_cast<int>(std::lround(100 * j["band"].get<double>()))) +
                      " %" + (j.value("overBand", false) ? ": over it" : ": within it")
                : "no band for this level";
        finish(!j.value("overBand", false), line, band);
    } catch (const std::exception&) {
        // A solve that could not start ends here too, since parsing its empty text throws.
        finish(false, "check passes; solve wrote no share", "");
    }
}

}  // namespace knot::editor
