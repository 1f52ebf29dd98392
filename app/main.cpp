#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "content/Game.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"

namespace {

constexpr const char* kUsage =
    "usage: knot-today [options]\n"
    "  --data-dir DIR  keep saves, preferences and the log in DIR\n"
    "  --headless      no window and no audio; frames of 1/60 s, as fast as the machine goes\n"
    "  --frames N      stop after N frames\n"
    "  --seed N        seed the random source, for a repeatable run\n"
    "  --dev           developer mode: the developer keys and editor-only aids\n"
    "  --report        print a JSON summary of the run on stdout at exit\n"
    "  --version       print the version and exit\n"
    "  --help          print this text and exit\n";

struct Options {
    knot::EngineOptions engine;
    std::optional<long long> frames;
    bool report = false;
};

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

std::optional<long long> ParseCount(std::string_view text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Returns the exit code when the command line asks to stop before running.
std::optional<int> Parse(int argc, char** argv, Options& o) {
    o.engine.headless = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](const char* name) -> std::optional<std::string_view> {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "knot-today: %s needs a value\n%s", name, kUsage);
                return std::nullopt;
            }
            return std::string_view(argv[++i]);
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("knot-today %s\n", knot::Application::version().c_str());
            return 0;
        } else if (a == "--headless") {
            o.engine.headless = true;
        } else if (a == "--dev") {
            o.engine.dev = true;
        } else if (a == "--report") {
            o.report = true;
        } else if (a == "--data-dir") {
            auto v = value("--data-dir");
            if (!v) return 2;
            o.engine.dataDir = std::string(*v);
        } else if (a == "--frames" || a == "--seed") {
            auto v = value(argv[i]);
            if (!v) return 2;
            auto n = ParseCount(*v);
            if (!n) {
                std::fprintf(stderr, "knot-today: %s takes a whole number, not '%.*s'\n",
                             std::string(a).c_str(), static_cast<int>(v->size()), v->data());
                return 2;
            }
            if (a == "--frames")
                o.frames = *n;
            else
                o.engine.seed = static_cast<std::uint64_t>(*n);
        } else {
            std::fprintf(stderr, "knot-today: unknown option '%s'\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (o.engine.dataDir.empty()) o.engine.dataDir = knot::Application::DefaultDataDir();
    return std::nullopt;
}

int RunHeadless(knot::Engine& engine, const Options& o) {
    constexpr double kFrame = 1.0 / 60.0;
    while (!g_stop && !engine.quitRequested() && (!o.frames || engine.frames() < *o.frames))
        engine.RunFrame(kFrame);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (auto code = Parse(argc, argv, options)) return *code;
    if (!options.engine.headless) {
        std::fprintf(stderr, "knot-today: this build has no window yet; run it with --headless\n");
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    int code = 0;
    try {
        knot::Engine engine(options.engine);
        knot::RegisterGameScenes(engine);
        engine.sceneManager().LoadScene(0);
        code = RunHeadless(engine, options);
        if (options.report) std::cout << knot::BuildRunReport(engine).dump() << std::endl;
    } catch (const std::exception& e) {
        knot::Log::Error("fatal: ", e.what());
        return 1;
    }
    return code;
}
