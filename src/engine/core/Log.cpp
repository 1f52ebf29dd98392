/*
 * Sends each log line to stderr, to an optional file and to registered sinks, all held in one
 * static state behind a mutex. Write does the output under the lock, then calls copies of the
 * sinks after releasing it. LogCapture is such a sink, registered for as long as the object lives.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <vector>

namespace knot {
namespace {

struct LogState {
    std::mutex mutex;
    std::ofstream file;
    bool echo = true;
    int nextSink = 1;
    std::vector<std::pair<int, Log::Sink>> sinks;
};

LogState& State() {
    static LogState state;
    return state;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
        default:
            return "";
    }
}

}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
    LogState& s = State();
    std::vector<Sink> sinks;
    {
        std::lock_guard lock(s.mutex);
        // The prefix goes only to stderr and the file; sinks get the bare line and the level.
        std::string text = std::string(Prefix(level)) + std::string(line);
        if (s.echo) std::fprintf(stderr, "%s\n", text.c_str());
        if (s.file.is_open()) {
            s.file << text << '\n';
            // Flushing each line keeps it in the file even if the process dies right after.
            s.file.flush();
        }
        for (auto& [id, sink] : s.sinks)
            sinks.push_back(sink);
    }
    // Sinks run outside the lock so that one may log or remove itself.
    for (auto& sink : sinks)
        sink(level, line);
}

void Log::OpenFile(const std::filesystem::path& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Opening a stream that is already open fails, so the old file is closed first.
    if (s.file.is_open()) s.file.close();
    s.file.open(path, std::ios::app);
    if (!s.file) std::fprintf(stderr, "error: cannot open log file %s\n", path.string().c_str());
}

void Log::CloseFile() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
}

void Log::SetEchoToStderr(bool echo) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Ids count up and are not reused, so removing an old id cannot hit a newer sink.
    int id = s.nextSink++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](const auto& entry) { return entry.first == id; });
}

LogCapture::LogCapture() {
    // The sink holds this object's address, which is why the class cannot be copied and the
    // destructor must unregister it.
    id_ = Log::AddSink([this](LogLevel level, std::string_view line) {
        text_.append(line);
        text_.push_back('\n');
        if (level == LogLevel::Error) ++errors_;
    });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(id_);
}

}  // namespace knot
