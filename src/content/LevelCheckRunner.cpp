/*
 * Checks level scenes by starting one child process per scene and turning what it prints, or how
 * it ends, into a result. A single loop on the calling thread does everything: it fills free
 * slots, waits briefly on the pipes, drains those that have something, kills children that are
 * overdue and reaps those whose pipes are both closed. A Child carries a scene through these
 * steps, from Spawn through Drain to Collect. Results are keyed by scene, so a scene listed twice
 * is checked twice and keeps the later result.
 */
#include "content/LevelCheckRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <optional>

extern char** environ;

namespace knot {
namespace {

using Clock = std::chrono::steady_clock;

struct Child {
    std::string scene;
    pid_t pid = -1;
    // The read ends of the child's pipes, -1 once closed. The struct has no destructor, so whoever
    // drops a Child must have closed both first.
    int out = -1, err = -1;
    std::string outText, errText;
    Clock::time_point started;
    // Set when the time limit passes. From then on Collect reports the timeout, whatever the child
    // printed before it.
    bool killed = false;
};

// Starts the child with stdout and stderr on pipes; the error when it cannot.
std::optional<std::string> Spawn(Child& c, std::vector<std::string> words) {
    if (words.empty()) return "no command";
    int outPipe[2], errPipe[2];
    // Close-on-exec keeps children started later from inheriting these ends; a sibling holding a
    // write end would delay the end of file that marks this child as finished. The copies made by
    // dup2 on 1 and 2 do not carry the flag.
    if (::pipe2(outPipe, O_CLOEXEC) != 0) return std::strerror(errno);
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        // Saved first because close may overwrite errno.
        const int e = errno;
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return std::strerror(e);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    std::vector<char*> argv;
    // The pointers refer to the strings in `words`, which must stay unchanged until posix_spawn
    // returns.
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    // The command is a path, never looked up or passed through a shell.
    const int rc = ::posix_spawn(&c.pid, argv[0], &actions, nullptr, argv.data(), environ);
    // The parent's write ends are closed as well, whether or not the start worked: while one
    // stayed open here, the read end would never reach its end.
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (rc != 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        c.pid = -1;
        return std::strerror(rc);
    }
    c.out = outPipe[0];
    c.err = errPipe[0];
    c.started = Clock::now();
    return std::nullopt;
}

// Empty lines are dropped before counting, so "a\n\nb\n" with a count of 2 gives "a" and "b". A
// last line without a newline counts too.
std::vector<std::string> LastLines(const std::string& text, std::size_t count) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.size() > count) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
    return lines;
}

// Appends what the pipe holds; closes it at its end.
void Drain(int& fd, std::string& into) {
    char buf[4096];
    // One read per call, since the pipe blocks once it is empty; a longer output is picked up in
    // later rounds of the poll loop.
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
        into.append(buf, static_cast<std::size_t>(n));
        return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    ::close(fd);
    fd = -1;
}

LevelCheckResult Collect(const Child& c, int status, double timeoutSeconds) {
    // Its verdict is its line for this scene; it may report others too (a scene whose tag it shares).
    std::optional<LevelCheckResult> parsed;
    // Lines that are not JSON are skipped without an exception, and when several match the scene
    // the last one wins.
    for (const std::string& line : LastLines(c.outText, std::string::npos)) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded()) continue;
        if (auto r = LevelCheckResult::FromJson(j); r && r->level == c.scene) parsed = std::move(r);
    }
    // The exit status itself does not matter here: a child that exits with 1 after printing its
    // line still gets that verdict.
    if (!c.killed && WIFEXITED(status) && parsed) return *parsed;
    std::string why;
    if (c.killed) {
        char text[64];
        std::snprintf(text, sizeof text, "took more than %g s; stopped", timeoutSeconds);
        why = text;
    } else if (WIFSIGNALED(status)) {
        why = "the check crashed (signal " + std::to_string(WTERMSIG(status)) + ")";
    } else {
        why = "the check ended with status " + std::to_string(WEXITSTATUS(status)) + " and no result";
    }
    LevelCheckResult r = FailedCheck(c.scene, why);
    r.tips.errors = r.idle.errors = LastLines(c.errText, 5);
    return r;
}

}  // namespace

std::map<std::string, LevelCheckResult> RunChecksInChildren(
    const std::vector<std::string>& scenes, const CheckCommand& command, int jobs, double timeoutSeconds,
    const std::function<void(const LevelCheckResult&)>& progress) {
    std::map<std::string, LevelCheckResult> results;
    std::deque<std::string> waiting(scenes.begin(), scenes.end());
    std::vector<Child> running;
    const auto timeout =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    while (!waiting.empty() || !running.empty()) {
        // At least one slot, because with `jobs` at 0 nothing would ever start and the outer loop
        // would not end.
        while (!waiting.empty() && static_cast<int>(running.size()) < std::max(1, jobs)) {
            Child c;
            c.scene = waiting.front();
            waiting.pop_front();
            if (auto error = Spawn(c, command(c.scene))) {
                results[c.scene] = FailedCheck(c.scene, "could not start the check: " + *error);
                if (progress) progress(results[c.scene]);
            } else {
                running.push_back(std::move(c));
            }
        }
        std::vector<pollfd> fds;
        for (Child& c : running)
            for (int fd : {c.out, c.err})
                if (fd >= 0) fds.push_back({fd, POLLIN, 0});
        // The 100 ms limit brings the loop back to the timeout check even when every child is
        // silent.
        if (!fds.empty()) ::poll(fds.data(), fds.size(), 100);
        for (const pollfd& p : fds) {
            // A hang-up can arrive without data; Drain must still run then, to read the end of
            // file and close the descriptor.
            if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            for (Child& c : running) {
                if (c.out == p.fd) Drain(c.out, c.outText);
                if (c.err == p.fd) Drain(c.err, c.errText);
            }
        }
        const Clock::time_point now = Clock::now();
        for (std::size_t i = 0; i < running.size();) {
            Child& c = running[i];
            if (!c.killed && now - c.started > timeout) {
                ::kill(c.pid, SIGKILL);  // our own child, by its id
                c.killed = true;
                // Whatever it started may hold the pipes open; nothing more is read.
                for (int* fd : {&c.out, &c.err})
                    if (*fd >= 0) {
                        ::close(*fd);
                        *fd = -1;
                    }
            }
            // Its pipes close when it ends; only then is it reaped.
            int status = 0;
            if (c.out >= 0 || c.err >= 0) {
                ++i;
                continue;
            }
            // A killed child is waited for, as it is about to end. Another may have closed its
            // outputs and still be running; it gets 0 here and stays in the list, under the same
            // time limit.
            const pid_t done = ::waitpid(c.pid, &status, c.killed ? 0 : WNOHANG);
            if (done == 0) {
                ++i;
                continue;
            }
            results[c.scene] =
                done == c.pid
                    ? Collect(c, status, timeoutSeconds)
                    : FailedCheck(c.scene, std::string("lost track of the check: ") + std::strerror(errno));
            if (progress) progress(results[c.scene]);
            // The next child moves into slot `i`, so the index stays; `c` must not be used after
            // this.
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return results;
}

}  // namespace knot
