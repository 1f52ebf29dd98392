/*
 * Turns a command line into one run of the game, headless or in a window, or hands over to the
 * level editor. Parse fills an Options that main adjusts for a replay or a recording before it
 * builds the engine, because the engine takes its data folder and seed at construction. The two
 * run loops then share FramesLeft as their stop test, Stepper as their way to advance a frame and
 * Shooter as the judge of when a picture is due. After the loop, main closes the recording,
 * compares replay verdicts and finishes the screenshot, audio and report; a failure there turns
 * exit status 0 into 1. Status 2 means the command line or the replay's input was refused.
 */
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "content/AudioOut.h"
#include "content/Game.h"
#include "content/GameIcon.h"
#include "content/Replay.h"
#include "content/Services.h"
#include "editor/Editor.h"
#include "content/level/BuildList.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gui/Font.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlRenderBackend.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "util/ScratchFolder.h"

namespace {

constexpr const char* kUsage =
    "usage: knot-today [options]\n"
    "  --data-dir DIR  keep saves, preferences and the log in DIR\n"
    "  --headless      no window and no audio; frames of 1/60 s, as fast as the machine goes\n"
    "  --frames N      stop after N frames\n"
    "  --seed N        seed the random source, for a repeatable run\n"
    "  --dev           developer mode: the developer keys and editor-only aids\n"
    "  --creative      the creative version: launch coins and tips, the HUD's toggles, every level open\n"
    "  --report        print a JSON summary of the run on stdout at exit, with the CPU time of\n"
    "                  frames after the first second (frameMs) and the peak memory (peakRssKB)\n"
    "  --screenshot F  write the last frame to the PNG file F (drawn in software, headless too)\n"
    "  --shot-at N     with --screenshot: write frame N instead of the last; 'drawing': the\n"
    "                  frame a level's drawing phase begins (of --level's level, if given)\n"
    "  --level TAG     once started, go to level TAG (12, M3) as the next-level button does\n"
    "                  (the splash then hands over at once)\n"
    "  --tap           press the tap-to-start of the first level when it shows\n"
    "  --autoplay MODE once a level's drawing phase begins: 'tips' draws its tip ropes with\n"
    "                  the pointer; 'idle' draws none and lets the level play out;\n"
    "                  'ropes:A-B,C-D' draws these ropes, one after another, the same way\n"
    "                  (knob ids of the level file: nail1-boy.rightHand; split at the '-'\n"
    "                  that names two knobs). --report lists what could not be drawn.\n"
    "                  'idle' and 'ropes:...' may end in '/cuts:tie@1.5,0@2': swipes across\n"
    "                  ready-made ropes (id or place) this many game seconds after normal\n"
    "                  time returns, at their middle ('tie@1.5@0.3': 0.3 along it)\n"
    "  --skin NAME     wear the skin NAME (Default, WhiteCharacter, BlackCharacter, Deadpool) for this run,\n"
    "                  without saving it\n"
    "  --shop          open the skin shop once started\n"
    "  --audio-out F   record everything the game plays into the WAV file F\n"
    "  --edit TARGET   open the level editor on TARGET: a level tag (2, M1), a level file's path,\n"
    "                  or 'new'; in a window (--size WxH, --screenshot F at close, --frames N)\n"
    "  --size WxH      drawable size in pixels (headless), or the window's size\n"
    "  --record F      write what the run receives (time steps, pointer, touches, keys, window\n"
    "                  size and focus) to the replay file F; a window run always keeps its\n"
    "                  last one as last-play.replay in the data folder\n"
    "  --replay F      run the replay file F instead of the devices (headless or in a window),\n"
    "                  with its seed, options and data in a scratch folder; exit status 1\n"
    "                  when its level verdicts differ from the recorded ones\n"
    "  --version       print the version and exit\n"
    "  --help          print this text and exit\n";

// Lives in main for the whole run; Shooter and the run loops hold references to it, so it must
// outlive them. Empty paths and empty optionals mean that the option was not given.
struct Options {
    knot::EngineOptions engine;
    std::optional<long long> frames;
    // At most one of shotAt and shotAtDrawing is in force: Parse clears one when it sets the
    // other, so the last --shot-at on the command line wins.
    std::optional<long long> shotAt;
    bool shotAtDrawing = false;  // --shot-at drawing
    std::filesystem::path screenshot;
    std::optional<std::pair<int, int>> size;
    bool report = false;
    knot::GameOptions game;
    std::filesystem::path audioOut;
    std::optional<std::string> edit;  // --edit TARGET
    std::filesystem::path record, replay;
};

// A signal handler may do very little, so it only sets this flag, of the type the language allows
// a handler to write. FramesLeft reads it between frames, which lets an interrupted run leave its
// loop normally and still close its recording and write its screenshot.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

// Accepts plain digits only: no sign, no spaces, and nullopt for an empty text. The limit of 18
// digits keeps the sum within a long long, whose maximum has 19 digits, so the loop needs no
// overflow test. "120" builds up as 1, 12, 120.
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
        // Takes the argument after the option and moves i onto it, so the main loop does not read
        // the value as an option of its own. At the end of the line it prints the error itself,
        // and callers just return 2. The views it returns point into argv and stay valid for the
        // whole run.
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
        } else if (a == "--creative") {
            o.game.creative = true;
        } else if (a == "--report") {
            o.report = true;
        } else if (a == "--data-dir") {
            auto v = value("--data-dir");
            if (!v) return 2;
            o.engine.dataDir = std::string(*v);
        } else if (a == "--record" || a == "--replay") {
            // The name is read from argv[i] before the lambda moves i. The view in a still refers
            // to the option afterwards, which the choice of target below relies on.
            auto v = value(argv[i]);
            if (!v) return 2;
            (a == "--record" ? o.record : o.replay) = std::string(*v);
        } else if (a == "--audio-out") {
            auto v = value("--audio-out");
            if (!v) return 2;
            o.audioOut = std::string(*v);
        } else if (a == "--tap") {
            o.game.tap = true;
        } else if (a == "--autoplay") {
            auto v = value("--autoplay");
            if (!v) return 2;
            std::string error;
            // Parsed here rather than when the level starts, so a mistyped rope or cut stops the
            // program before any engine exists.
            auto choice = knot::ParseAutoplay(*v, error);
            if (!choice) {
                std::fprintf(stderr, "knot-today: %s\n", error.c_str());
                return 2;
            }
            o.game.autoplay = choice->mode;
            o.game.autoplayRopes = std::move(choice->ropes);
            o.game.autoplayCuts = std::move(choice->cuts);
        } else if (a == "--shop") {
            o.game.shop = true;
        } else if (a == "--skin") {
            auto v = value("--skin");
            if (!v) return 2;
            o.game.skin = knot::SkinNamed(*v);
            if (!o.game.skin) {
                std::fprintf(stderr,
                             "knot-today: --skin takes Default, WhiteCharacter, BlackCharacter or Deadpool, "
                             "not '%.*s'\n",
                             static_cast<int>(v->size()), v->data());
                return 2;
            }
        } else if (a == "--edit") {
            auto v = value("--edit");
            if (!v) return 2;
            o.edit = std::string(*v);
        } else if (a == "--level") {
            auto v = value("--level");
            if (!v) return 2;
            o.game.level = std::string(*v);
        } else if (a == "--size") {
            auto v = value("--size");
            if (!v) return 2;
            // Splits at the first 'x': "720x1280" gives 720 and 1280. Without an 'x' both halves
            // are nullopt, and "1x2x3" fails because "2x3" is not all digits, so both end in the
            // error below.
            auto x = v->find('x');
            auto w = x == std::string_view::npos ? std::nullopt : ParseCount(v->substr(0, x));
            auto h = x == std::string_view::npos ? std::nullopt : ParseCount(v->substr(x + 1));
            if (!w || !h || *w < 1 || *h < 1 || *w > 8192 || *h > 8192) {
                std::fprintf(stderr,
                             "knot-today: --size takes WIDTHxHEIGHT from 1x1 to 8192x8192, not '%.*s'\n",
                             static_cast<int>(v->size()), v->data());
                return 2;
            }
            o.size = std::pair<int, int>(static_cast<int>(*w), static_cast<int>(*h));
        } else if (a == "--screenshot") {
            auto v = value("--screenshot");
            if (!v) return 2;
            o.screenshot = std::string(*v);
        } else if (a == "--frames" || a == "--seed" || a == "--shot-at") {
            auto v = value(argv[i]);
            if (!v) return 2;
            // The word has to be caught before ParseCount, which would refuse it. The continue
            // skips the number handling and goes on to the next argument.
            if (a == "--shot-at" && *v == "drawing") {
                o.shotAtDrawing = true;
                o.shotAt.reset();
                continue;
            }
            auto n = ParseCount(*v);
            if (!n) {
                std::fprintf(stderr, "knot-today: %s takes a whole number, not '%.*s'\n",
                             std::string(a).c_str(), static_cast<int>(v->size()), v->data());
                return 2;
            }
            if (a == "--frames") {
                o.frames = *n;
            } else if (a == "--shot-at") {
                o.shotAt = *n;
                o.shotAtDrawing = false;
            } else {
                o.engine.seed = static_cast<std::uint64_t>(*n);
            }
        } else {
            std::fprintf(stderr, "knot-today: unknown option '%s'\n%s", argv[i], kUsage);
            return 2;
        }
    }
    // Checks that span several options wait until the loop is over, so the options may come in any
    // order.
    if ((o.shotAt || o.shotAtDrawing) && o.screenshot.empty()) {
        std::fprintf(stderr, "knot-today: --shot-at needs --screenshot FILE.png\n");
        return 2;
    }
    if (o.shotAt && *o.shotAt < 1) {
        std::fprintf(stderr, "knot-today: --shot-at counts frames from 1\n");
        return 2;
    }
    if (!o.record.empty() && !o.replay.empty()) {
        std::fprintf(stderr, "knot-today: --record and --replay do not go together\n");
        return 2;
    }
    // The editor plays in a scratch folder unless told otherwise: a designer's
    // test plays must not touch the player's progress.
    if (o.engine.dataDir.empty() && !o.edit) o.engine.dataDir = knot::Application::DefaultDataDir();
    return std::nullopt;
}

// Writes the screenshot at the asked frame, or at the end of the run.
class Shooter {
  public:
    // Keeps references only: the options and the render system must outlive this object.
    Shooter(const Options& o, knot::RenderSystem& render) : o_(o), render_(render) {}

    // Call it after each frame step. The numbered shot compares for equality with the engine's
    // frame count, so it relies on being called at every count; done_ keeps a count that stands
    // still from writing the picture twice.
    void AfterFrame(const knot::Engine& engine) {
        if (o_.screenshot.empty() || done_) return;
        if (o_.shotAt && engine.frames() == *o_.shotAt) Write(render_.Capture());
        // Known only once its frame has run, so that frame is drawn again as it stands.
        if (o_.shotAtDrawing && DrawingBegan()) Write(render_.CaptureNow());
    }
    // True once a write was tried, even if it failed; ok_ holds the outcome. A failed write is
    // therefore not repeated on later frames, but still reaches the exit status through Finish.
    bool done() const { return done_; }
    // False when a screenshot was asked for and could not be written.
    bool Finish(const knot::Engine& engine) {
        // With no screenshot asked for, ok_ still has its initial true; with one already tried, it
        // has that attempt's result. Beyond this line no picture has been taken yet, so the last
        // frame stands in, with a warning if a particular frame was wanted.
        if (o_.screenshot.empty() || done_) return ok_;
        if (o_.shotAt)
            knot::Log::Warning("the run ended at frame ", engine.frames(), ", before --shot-at ", *o_.shotAt,
                               "; the screenshot shows the last frame");
        if (o_.shotAtDrawing)
            knot::Log::Warning("the run ended at frame ", engine.frames(),
                               " before a drawing phase began; the screenshot shows the last frame");
        if (engine.frames() == 0) {
            knot::Log::Error("no frame was drawn; no screenshot written");
            return false;
        }
        Write(render_.Capture());
        return ok_;
    }

  private:
    // The drawing phase of the level the run asked for (a jump first plays the launch's own).
    bool DrawingBegan() const {
        // The instance can be null, for example while no level is loaded, and that counts as not
        // yet begun.
        knot::LevelManager* lm = knot::LevelManager::Instance.get();
        if (!lm || lm->LevelState() != knot::LevelStates::PlayingSuperSlowTime) return false;
        return o_.game.level.empty() ||
               knot::GameManager::TagOf(knot::GameManager::currentLevelSceneName) == o_.game.level;
    }
    void Write(const knot::Bitmap& picture) {
        done_ = true;
        ok_ = picture.WritePng(o_.screenshot);
        if (ok_) knot::Log::Info("screenshot written to ", o_.screenshot.string());
    }
    const Options& o_;
    knot::RenderSystem& render_;
    bool done_ = false;
    bool ok_ = true;
};

// Asked before every frame by both loops. The limit applies to game frames and suspended frames
// separately: with --frames 600, a run that has done 500 of one and 300 of the other goes on, and
// it stops as soon as either count reaches 600.
bool FramesLeft(const knot::Engine& engine, const Options& o) {
    // Frames under a full-screen advert are not game frames, but an advert
    // that never closes must not hold a run up forever either.
    return !g_stop && !engine.quitRequested() &&
           (!o.frames || (engine.frames() < *o.frames && engine.suspendedFrames() < *o.frames));
}

// The run's one way of stepping frames: recorded, replayed or plain.
struct Stepper {
    // Neither pointer is owned; both refer to locals of main. At most one is set, and with both
    // null Frame runs the engine directly.
    knot::ReplayRecorder* recorder = nullptr;
    knot::ReplayPlayer* player = nullptr;
    // False when a replay has no step left.
    bool Frame(knot::Engine& engine, double dt) {
        if (player) {
            // A replay step need not run a frame. The loop keeps stepping until the sum of game
            // and suspended frames changes, so one call still means one frame to the run loops,
            // and steps that leave the sum alone are consumed on the way to the next frame.
            while (!player->done()) {
                const std::int64_t before = engine.frames() + engine.suspendedFrames();
                player->Step(engine);
                if (engine.frames() + engine.suspendedFrames() != before) return true;
            }
            return false;
        }
        if (recorder)
            recorder->RunFrame(engine, dt);
        else
            engine.RunFrame(dt);
        return true;
    }
    // The recorder is told before the engine acts, so the change has its place in the recording
    // between the frames around it. Background keeps the same order.
    void Paused(knot::Engine& engine, bool paused) {
        if (player) return;  // the replay brings its own
        if (recorder) recorder->Paused(paused);
        engine.SetApplicationPaused(paused);
    }
    void Background(knot::Engine& engine, double seconds) {
        if (player) return;
        if (recorder) recorder->Background(seconds);
        engine.AdvanceRealtime(seconds);
    }
};

int RunHeadless(knot::Engine& engine, const Options& o, knot::RenderSystem& render, Shooter& shooter,
                Stepper& step) {
    // Each step is told that 1/60 s has passed, however long it really took, so game time does not
    // depend on the machine's speed: 600 frames are 10 game seconds.
    constexpr double kFrame = 1.0 / 60.0;
    // A headless run shooting the drawing phase with no end given stops with
    // the shot, or after this many frames without one (a level that never gets there).
    constexpr long long kDrawingShotFrames = 3600;
    // Set before the first step so that the first frame already sees the asked size.
    if (o.size) knot::Screen::Set(o.size->first, o.size->second);
    // Only the frame that becomes the screenshot needs drawing; with no end in sight, every one might.
    // The drawing phase's frame is drawn when it is found.
    std::optional<long long> shotFrame = o.shotAt ? o.shotAt : o.frames;
    // With --frames 100 --shot-at 300, frame 300 never comes, so frame 100 is the one to draw;
    // Finish then captures it and warns.
    if (shotFrame && o.frames && *shotFrame > *o.frames) shotFrame = o.frames;  // the run ends first
    render.drawEveryFrame = !o.screenshot.empty() && !shotFrame && !o.shotAtDrawing;
    while (FramesLeft(engine, o)) {
        // The request has to precede the step that makes the frame: for frame 120 it is made while
        // the count is 119. If that step turns out to be a suspended frame, the count stays at 119
        // and the request is made again.
        if (!o.screenshot.empty() && shotFrame && engine.frames() + 1 == *shotFrame) render.DrawNextFrame();
        if (!step.Frame(engine, kFrame)) break;
        shooter.AfterFrame(engine);
        // 3600 frames are one minute of game time. An explicit --frames replaces this limit, and
        // then the run also goes on after the shot.
        if (o.shotAtDrawing && !o.frames && (shooter.done() || engine.frames() >= kDrawingShotFrames)) break;
    }
    return 0;
}

int RunWindowed(knot::Engine& engine, const Options& o, knot::RenderSystem& render, Shooter& shooter,
                knot::Bitmap icon, Stepper& step) {
    using Clock = std::chrono::steady_clock;
    knot::Window window;
    knot::WindowOptions windowOptions;
    windowOptions.icon = std::move(icon);
    if (o.size) {
        windowOptions.width = o.size->first;
        windowOptions.height = o.size->second;
    }
    if (!window.Open(windowOptions)) return 1;
    knot::SdlRenderBackend backend(window.sdlRenderer());
    // The render system and the input keep plain pointers to these locals, which is why both are
    // reset before the function returns.
    render.SetBackend(&backend);
    knot::Input::SetSource(&window);
    // A replay steers the game; the window only shows it (and closes it).
    if (step.player) knot::Input::SetSource(step.player);

    bool paused = false;
    std::vector<knot::InputEvent> ignored;
    Clock::time_point last = Clock::now();
    // Starts equal to last, so the first frame is not held back by an old deadline.
    Clock::time_point deadline = last;  // when the next frame may start
    while (FramesLeft(engine, o)) {
        window.PumpEvents();
        if (window.quitRequested()) break;
        // Phones always stop in the background; the desktop only unless told to run on.
        bool pause =
            window.inBackground() && (knot::Application::isMobilePlatform() || !knot::Time::runInBackground);
        // Acts on changes only, so the engine hears of each pause and each return once. Restarting
        // both clocks keeps the time away out of the next frame's dt and out of the pacing.
        if (pause != paused) {
            paused = pause;
            knot::Log::Info(paused ? "in the background: paused" : "back in the foreground");
            step.Paused(engine, paused);
            last = deadline = Clock::now();
        }
        if (paused) {
            // While paused no frame runs, but the time really waited is passed on so that the
            // engine's real-time clock advances. The wait has a limit, so the loop comes back to
            // FramesLeft and notices a stop signal even when no event arrives.
            Clock::time_point before = Clock::now();
            window.WaitForEvent(100);
            last = Clock::now();
            step.Background(engine, std::chrono::duration<double>(last - before).count());
            continue;
        }
        // Measured from one frame's start to the next, so dt includes the previous frame's work,
        // its vsync wait and the sleep below.
        Clock::time_point now = Clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        if (!step.Frame(engine, dt)) break;
        if (step.player) window.Poll(ignored);  // the devices' own events are not the play's
        shooter.AfterFrame(engine);
        // Vsync paces a display that runs at the target; sleeping as well would
        // now and then miss a refresh. Faster displays, no vsync, or a driver
        // that claims vsync but returns at once are held back here.
        const int target = knot::Time::targetFrameRate;
        // A target of zero or less means no limit, and it must be caught before the division
        // below.
        if (target <= 0) continue;
        const auto period =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / target));
        const int hz = window.refreshRate();
        const Clock::time_point after = Clock::now();
        // For a target of 60, a display of up to 62 Hz can pace the loop, while one of 144 Hz
        // cannot. The frame must also have taken more than half a period, about 8.3 ms here, as
        // evidence that presenting really blocked.
        const bool vsyncPaces = window.vsync() && hz > 0 && hz <= target + 2 && after - now > period / 2;
        // Deadlines advance by whole periods, so small oversleeps do not add up. At 60 a second, a
        // start at 0 gives a deadline of 16.7 ms, and a frame done at 5 ms sleeps for 11.7. After
        // a 40 ms frame the next deadline would be 33.3, already past, so it moves up to 40: the
        // loop does not rush several frames to catch up.
        deadline = vsyncPaces ? after : std::max(deadline + period, now);
        if (deadline > after) std::this_thread::sleep_until(deadline);
    }
    // The window and the backend are destroyed on return, while the engine and its render system
    // live on in main.
    knot::Input::SetSource(nullptr);
    render.SetBackend(nullptr);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (auto code = Parse(argc, argv, options)) return *code;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (options.edit) {
        if (options.engine.headless) {
            std::fprintf(stderr, "knot-today: the editor needs a window; --edit does not run --headless\n");
            return 2;
        }
        try {
            return knot::editor::RunEditor({.target = *options.edit,
                                            .dataDir = options.engine.dataDir,
                                            .size = options.size,
                                            .screenshot = options.screenshot,
                                            .frames = options.frames});
        } catch (const std::exception& e) {
            knot::Log::Error("fatal: ", e.what());
            return 1;
        }
    }

    int code = 0;
    try {
        // Drawn before the game's engine starts: the icon takes an engine of its own for a frame.
        knot::Bitmap icon = options.engine.headless ? knot::Bitmap() : knot::DrawGameIcon(128);
        // Both are declared before the engine and so destroyed after it: the folder the engine
        // uses as its data folder outlives it.
        std::optional<knot::Replay> replay;
        std::optional<knot::ScratchFolder> replayData;
        if (!options.replay.empty()) {
            std::string error;
            replay = knot::ReadReplay(options.replay, error);
            if (!replay) {
                std::fprintf(stderr, "knot-today: %s\n", error.c_str());
                return 2;
            }
            // The recorded progress, in a folder of its own: the player's saves stay as they are.
            replayData.emplace("knot-replay");
            if (!knot::WriteReplayData(*replay, replayData->path(), error)) {
                std::fprintf(stderr, "knot-today: %s\n", error.c_str());
                return 2;
            }
            // A replay overrides the command line: data folder, seed and all game options come
            // from the recording. This must happen before the engine is built from these options.
            options.engine.dataDir = replayData->path();
            options.engine.seed = replay->header.seed;
            options.game = knot::ReplayGameOptions(*replay);
        }
        // A recording needs the seed it ran with; the window keeps its last play always.
        const std::filesystem::path recordTo = !options.record.empty() ? options.record
                                               : !replay && !options.engine.headless
                                                   ? options.engine.dataDir / "last-play.replay"
                                                   : std::filesystem::path();
        // Without a given seed one is drawn here, since the engine must start with the same value
        // that goes into the header.
        if (!recordTo.empty() && !options.engine.seed) options.engine.seed = std::random_device{}();
        // Taken before the engine starts, because the play may change the saves and a replay has
        // to begin from the state before it.
        const auto data = recordTo.empty() ? std::map<std::string, std::string>{}
                                           : knot::SnapshotData(options.engine.dataDir);
        knot::Engine engine(options.engine);
        engine.SetFrameProfiling(options.report);
        // Capture is switched on before StartGame, so sound made during the start is not missed.
        if (!options.audioOut.empty() && !knot::EnableAudioCapture(options.audioOut)) return 1;
        // Without its font the interface would be blank; say so and stop (the error names the paths tried).
        if (!knot::Font::LoadDefault().empty()) return 1;
        auto& render = knot::StartGame(engine, knot::RegisterGameScenes, options.game);
        knot::ReplayRecorder recorder;
        std::optional<knot::ReplayPlayer> player;
        Stepper step;
        if (replay) {
            for (const std::string& w : knot::ReplayWarnings(*replay, knot::level::ContentDir()))
                knot::Log::Warning("replay ", w);
            player.emplace(*replay);
            step.player = &*player;
        } else if (!recordTo.empty()) {
            knot::ReplayHeader header;
            header.version = knot::Application::version();
            header.content = knot::ContentHash(knot::level::ContentDir());
            // The optional surely has a value here: whenever recordTo is not empty, a missing seed
            // was filled in above.
            header.seed = *options.engine.seed;
            header.level = options.game.level;
            header.tap = options.game.tap;
            header.window = !options.engine.headless;
            header.data = data;
            std::string error;
            // A recording asked for by name is worth failing the run for; the automatic last play
            // is not, so that failure is logged and the game runs unrecorded.
            if (recorder.Open(recordTo, header, error)) {
                step.recorder = &recorder;
            } else if (!options.record.empty()) {
                std::fprintf(stderr, "knot-today: --record: %s\n", error.c_str());
                return 1;
            } else {
                knot::Log::Error("the last play is not recorded: ", error);
            }
        }
        Shooter shooter(options, render);
        code = options.engine.headless ? RunHeadless(engine, options, render, shooter, step)
                                       : RunWindowed(engine, options, render, shooter, std::move(icon), step);
        if (step.recorder) recorder.Close(engine);
        if (player) {
            // Only the verdicts decide the exit status. A different digest of the bodies is logged
            // but does not fail the replay.
            const auto& want = replay->verdicts;
            const auto& got = player->verdicts();
            const bool same = want == got;
            knot::Log::Info("replay: ", got.size(), " verdict(s), ", same ? "as recorded" : "NOT as recorded",
                            "; bodies ", knot::BodiesDigest() == replay->bodies ? "as recorded" : "differ");
            if (!same && code == 0) code = 1;
        }
        // Finish stands first in the condition so that it runs even when code is already nonzero;
        // swapping the operands would lose the screenshot of a failed run. The audio line below
        // depends on the same order.
        if (!shooter.Finish(engine) && code == 0) code = 1;
        if (!options.audioOut.empty() && !knot::FinishAudioCapture() && code == 0) code = 1;
        if (options.report) std::cout << knot::BuildRunReport(engine).dump() << std::endl;
    } catch (const std::exception& e) {
        knot::Log::Error("fatal: ", e.what());
        return 1;
    }
    return code;
}
