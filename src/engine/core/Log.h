#pragma once
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace knot {

enum class LogLevel { Info, Warning, Error };

// The engine log: plain lines to stderr and, once a file is opened, to
// log.txt in the data folder. Sinks let tests read what was logged.
class Log {
  public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    template <class... Args>
    static void Info(const Args&... args) {
        Write(LogLevel::Info, Concat(args...));
    }
    template <class... Args>
    static void Warning(const Args&... args) {
        Write(LogLevel::Warning, Concat(args...));
    }
    template <class... Args>
    static void Error(const Args&... args) {
        Write(LogLevel::Error, Concat(args...));
    }

    static void Write(LogLevel level, std::string_view line);

    // Opens (appends to) the log file; failure is reported on stderr and the log goes on without it.
    static void OpenFile(const std::filesystem::path& path);
    static void CloseFile();
    static void SetEchoToStderr(bool echo);

    // Returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    template <class... Args>
    static std::string Concat(const Args&... args) {
        std::ostringstream out;
        (out << ... << args);
        return out.str();
    }
};

// Collects log lines while alive; for tests that check what a failure logged.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::string& text() const { return text_; }
    bool Contains(std::string_view part) const { return text_.find(part) != std::string::npos; }
    int errors() const { return errors_; }

  private:
    int id_;
    std::string text_;
    int errors_ = 0;
};

}  // namespace knot
