/*
 * Plays a level in a headless engine of its own, one fixed frame at a time, and turns what
 * happened into a pass or a list of problems. Each play builds its engine, registers the scenes
 * and steps frames until the watcher sees a verdict, a limit passed or a level that is gone. The
 * autoplay's state is read while that engine still stands, and the judging comes last. A check
 * repeats this for the tips, for idling and for any jittered plays, and its result can be written
 * as a JSON line and read back.
 */
#include "content/LevelCheck.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "content/Autoplay.h"
#include "content/Services.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "rope/RopeManager.h"
#include "util/ScratchFolder.h"

namespace knot {
namespace {

// Every frame advances by the same step whatever the machine's speed, so limits counted in frames
// mean the same everywhere: 6000 frames are 100 s of steps.
constexpr double kFrame = 1.0 / 60.0;
constexpr std::size_t kErrorsKept = 5;
// Frames a finished autoplay may leave the level waiting for ropes before it counts as stuck.
constexpr int kStuckFrames = 60;
// Frames a requested level scene may take to appear with its manager.
constexpr int kLoadingFrames = 60;

// Keeps the first errors logged while alive.
class ErrorTrap {
  public:
    explicit ErrorTrap(std::vector<std::string>& out) : out_(out) {
        // The sink captures `this` and writes through `out_`, so the trap must be destroyed before
        // the vector it fills. Errors past the fifth are dropped.
        id_ = Log::AddSink([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error && out_.size() < kErrorsKept) out_.emplace_back(line);
        });
    }
    ~ErrorTrap() { Log::RemoveSink(id_); }
    // A copy would remove the same sink id a second time, and the sink would still point at the
    // first object.
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

  private:
    std::vector<std::string>& out_;
    int id_ = 0;
};

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", s);
    return text;
}

// To hundredths, by adding a half and cutting the rest: 12.346 becomes 1235.1, then 1235, then
// 12.35. The cast cuts toward zero, so this expects times of zero or more.
double Round(double s) {
    return static_cast<double>(static_cast<long long>(s * 100 + 0.5)) / 100;
}

// A name without a dash, such as "MainScene", is turned down before its tag is looked at.
bool IsLevelScene(const std::string& name) {
    return name.find('-') != std::string::npos && GameManager::NextTag(GameManager::TagOf(name)).has_value();
}

// Steps one play and says what it saw.
class PlayWatch {
  public:
    PlayWatch(std::string scene, AutoplayMode mode, const LevelCheckLimits& limits, LevelPlay& out)
        : scene_(std::move(scene)), mode_(mode), limits_(limits), out_(out) {}

    // False once the play is over, one way or another.
    bool AfterFrame() {
        // Counted before anything else, so frames spent loading also use up the play's frame
        // limit.
        ++out_.frames;
        LevelManager* lm = Ours();
        // Stays set once the level has been asked for, which moves Loading from the long launch
        // limit to the short one.
        if (GameManager::currentLevelSceneName == scene_) requested_ = true;
        if (!lm) return Loading();
        if (lm != seen_.get()) {
            // A fresh load of the level (the launch's own, then the jump's): its play starts over.
            seen_ = lm;
            // -1 means "not yet"; 0 could not, being a possible game time.
            drawingFrom_ = normalFrom_ = -1;
            stuck_ = 0;
        }
        out_.loaded = true;
        // A level that goes away later gets the full loading allowance again.
        sinceRequested_ = 0;
        Autoplay* ap = Autoplay::Instance.get();
        // The autoplay must hold this very manager; one still tied to an earlier load would start
        // the clock too soon.
        if (ap && ap->level.get() == lm && drawingFrom_ < 0) {
            drawingFrom_ = Time::time;
            if (limits_.onMoment) limits_.onMoment(PlayMoment::DrawingBegan);
        }
        // Only the first frame of normal time counts. Leaving that state and coming back does not
        // restart the limit below.
        if (normalFrom_ < 0 && lm->LevelState() == LevelStates::PlayingNormalTime) normalFrom_ = Time::time;
        // Updated before the verdict is looked at, so the frame that brings the verdict is
        // included in the time.
        if (drawingFrom_ >= 0) out_.gameSeconds = Time::time - drawingFrom_;
        // Looked at ahead of the limits: a verdict that arrives on the frame a limit runs out
        // still counts.
        if (GameManager* gm = GameManager::Instance.get(); gm && gm->GameState() != GameStates::Playing) {
            out_.verdict = gm->GameState();
            return false;
        }
        if (normalFrom_ >= 0) {
            const double since = Time::time - normalFrom_;
            // With the default limits, if normal time returned at 12 s, an idle play is given up
            // once the clock passes 42 s and any other play once it passes 72 s.
            const double limit = mode_ == AutoplayMode::Idle ? limits_.idleLoseSeconds : limits_.judgeSeconds;
            if (since > limit) {
                out_.problems.push_back("not judged " + Seconds(limit) + " after normal time returned");
                return false;
            }
        }
        // A survey needs no verdict. It ends here without a problem, before the next test could
        // count it as stuck.
        if (mode_ == AutoplayMode::Survey && ap && ap->level.get() == lm && ap->finished) return false;
        if (ap && ap->level.get() == lm && ap->finished &&
            lm->LevelState() == LevelStates::PlayingSuperSlowTime) {
            // The count is cleared only by a fresh load, so the frames need not follow one
            // another; the 60th ends the play.
            if (++stuck_ >= kStuckFrames) {
                RopeManager* rm = lm->CurrentRopeManager.get();
                out_.problems.push_back("the level still waits for " +
                                        std::to_string(rm ? rm->RopeCount : 0) + " rope(s) after its " +
                                        (mode_ == AutoplayMode::Tips ? "tip ropes" : "ropes"));
                return false;
            }
        }
        // Comes last, so a play that ends for a more telling reason on its final frame reports
        // that reason instead.
        if (out_.frames >= limits_.framesPerPlay) {
            out_.problems.push_back("still playing after " + std::to_string(out_.frames) + " frames");
            return false;
        }
        return true;
    }

    // The autoplay took this level on once its drawing phase began.
    bool drawingBegan() const { return drawingFrom_ >= 0; }

  private:
    // Both the requested name and the manager's own scene must match. During a jump the two can
    // differ, and a manager of another scene must not be timed or judged as this level.
    LevelManager* Ours() const {
        LevelManager* lm = LevelManager::Instance.get();
        if (!lm || GameManager::currentLevelSceneName != scene_) return nullptr;
        const Scene* s = lm->gameObject().scene();
        return s && s->name() == scene_ ? lm : nullptr;
    }

    // Runs on each frame without the level's manager. Before the request the play's total frames
    // are held to `loadFrames`; after it, the 61st such frame in a row ends the play.
    bool Loading() {
        // Once asked for, a level scene is built in the next frame or two; one
        // without its manager is broken. A level that goes away may come back
        // (the jump to a level the launch had loaded reloads it) in as long.
        if (requested_ ? ++sinceRequested_ > kLoadingFrames : out_.frames >= limits_.loadFrames) {
            out_.problems.push_back(out_.loaded ? "the level went away before it was judged"
                                                : "the level did not load");
            return false;
        }
        return true;
    }

    std::string scene_;
    AutoplayMode mode_;
    // Limits and result are held by reference, so both must outlive the watch; Play keeps them
    // outside its engine's block.
    const LevelCheckLimits& limits_;
    LevelPlay& out_;
    Ref<LevelManager> seen_;
    bool requested_ = false;
    int sinceRequested_ = 0;
    int stuck_ = 0;
    double drawingFrom_ = -1;
    double normalFrom_ = -1;
};

// `tipsDrawn`: every rope was drawn as it is named; `ropesFine`: the
// autoplay met no trouble with the ropes it drew.
void Judge(LevelPlay& play, AutoplayMode mode, bool tipsDrawn, bool ropesFine) {
    if (mode == AutoplayMode::Survey) {
        play.passed = play.loaded && ropesFine && play.problems.empty();
        return;
    }
    // Without a verdict `passed` keeps its default of false, and the problem that ended the play
    // is already listed.
    if (!play.verdict) return;
    const std::string after = " after " + Seconds(play.gameSeconds) + " of game time";
    if (mode == AutoplayMode::Tips || mode == AutoplayMode::Ropes) {
        const bool won = *play.verdict == GameStates::Win;
        // Won some other way, the level still hints ropes a player cannot make.
        // A choice of ropes that won before it was all drawn is still a win.
        play.passed = won && (mode == AutoplayMode::Tips ? tipsDrawn : ropesFine);
        // Put in front so the outcome reads before its details, for example "lost after 12.3 s of
        // game time".
        if (!won) play.problems.insert(play.problems.begin(), "lost" + after);
    } else {
        play.passed = *play.verdict == GameStates::Lose;
        if (!play.passed) play.problems.insert(play.problems.begin(), "won with no rope drawn" + after);
    }
}

// Verdict, problems and errors are written only when there are some, so a reader must take a
// missing key as none.
nlohmann::ordered_json PlayJson(const LevelPlay& p) {
    nlohmann::ordered_json j = {{"passed", p.passed}, {"loaded", p.loaded}};
    if (p.verdict) j["verdict"] = ToString(*p.verdict);
    j["seconds"] = Round(p.gameSeconds);
    if (!p.problems.empty()) j["problems"] = p.problems;
    if (!p.errors.empty()) j["errors"] = p.errors;
    return j;
}

// Missing keys fall back to defaults, and a verdict that is neither Win nor Lose is read as none.
// A value of the wrong type throws, which FromJson catches.
LevelPlay PlayFromJson(const nlohmann::json& j) {
    LevelPlay p;
    p.passed = j.value("passed", false);
    p.loaded = j.value("loaded", false);
    p.gameSeconds = j.value("seconds", 0.0);
    const std::string verdict = j.value("verdict", "");
    if (verdict == ToString(GameStates::Win)) p.verdict = GameStates::Win;
    if (verdict == ToString(GameStates::Lose)) p.verdict = GameStates::Lose;
    p.problems = j.value("problems", std::vector<std::string>{});
    p.errors = j.value("errors", std::vector<std::string>{});
    return p;
}

}  // namespace

// The engine is built only to have its build list filled; no scene is loaded and no frame is run.
std::vector<std::string> LevelSceneNames(const SceneRegistrar& registrar) {
    Engine engine(EngineOptions{.logToFile = false});
    registrar(engine, {});
    const SceneManager& sm = engine.sceneManager();
    std::vector<std::string> out;
    for (int i = 0; i < sm.sceneCountInBuildSettings(); ++i) {
        std::string name = SceneManager::NameFromPath(sm.GetScenePathByBuildIndex(i));
        if (IsLevelScene(name)) out.push_back(std::move(name));
    }
    return out;
}

namespace {

// `survey` may be null and is filled only by a survey play whose autoplay exists at the end.
// Exceptions do not leave this function: they become a problem of the play.
LevelPlay Play(const SceneRegistrar& registrar, const std::string& sceneName, const PlayPlan& plan,
               const LevelCheckLimits& limits, KnobSurvey* survey) {
    const AutoplayMode mode = plan.mode;
    LevelPlay out;
    // Both stay false when the play throws or no autoplay exists, so a won play of ropes cannot
    // pass on the verdict alone.
    bool tipsDrawn = false, ropesFine = false;
    try {
        // The order matters: locals are destroyed in reverse, so the engine goes first, while the
        // trap still listens and its data folder still exists.
        ScratchFolder data("knot-levels");
        ErrorTrap trap(out.errors);
        Engine engine(
            EngineOptions{.dataDir = data.path(), .headless = true, .seed = limits.seed, .logToFile = false});
        if (limits.services) ConnectDesktopServices(engine);
        GameOptions options;
        options.level = GameManager::TagOf(sceneName);
        options.tap = true;
        options.autoplay = mode;
        options.autoplayRopes = plan.ropes;
        options.autoplayCuts = plan.cuts;
        options.autoplayJitter = plan.jitter;
        registrar(engine, options);
        if (limits.onStart) limits.onStart(engine);
        SceneManager& sm = engine.sceneManager();
        // The splash only waits; the game proper starts with its main scene.
        if (sm.GetBuildIndexByName("MainScene") >= 0)
            sm.LoadScene("MainScene");
        else
            sm.LoadScene(0);
        PlayWatch watch(sceneName, mode, limits, out);
        // A frame runs before the first look, because LoadScene has only just been called.
        do {
            engine.RunFrame(kFrame);
        } while (watch.AfterFrame());
        if (limits.onEnd) limits.onEnd(engine);
        out.totalGameSeconds = Time::time;
        if (limits.onMoment) limits.onMoment(PlayMoment::Ended);
        // Read inside the block because the autoplay belongs to the engine, which is gone once the
        // block ends.
        if (Autoplay* ap = Autoplay::Instance.get()) {
            out.problems.insert(out.problems.end(), ap->problems.begin(), ap->problems.end());
            // `ropesFine` leaves out `finished`: a play of chosen ropes may be won before the
            // autoplay is through, while a play of tips must have completed them.
            tipsDrawn = watch.drawingBegan() && ap->finished && ap->problems.empty();
            ropesFine = watch.drawingBegan() && ap->problems.empty();
            // A play that was judged before its chosen swipes came still drew all its ropes.
            out.allDrawn = tipsDrawn || (mode == AutoplayMode::Ropes && ropesFine && ap->ropesFinished);
            out.autoplayFine = ropesFine;
            out.cutsMade = ap->cutsMade;
            // Added only when the autoplay reported nothing itself; otherwise its own problems
            // already explain the failed pass.
            if (mode == AutoplayMode::Tips && out.verdict == GameStates::Win && !tipsDrawn &&
                ap->problems.empty())
                out.problems.push_back(watch.drawingBegan() ? "won before its tip ropes were all drawn"
                                                            : "won before its drawing phase began");
            if (mode == AutoplayMode::Survey) {
                if (!watch.drawingBegan()) out.problems.push_back("the drawing phase never began");
                if (survey) *survey = ap->survey;
            }
        } else {
            out.problems.push_back("no autoplay ran: the build list's main scene does not add one");
        }
    } catch (const std::exception& e) {
        out.problems.push_back(std::string("the play stopped: ") + e.what());
    }
    // Outside the try, so a play that threw is judged by the same rules on what it had recorded.
    Judge(out, mode, tipsDrawn, ropesFine);
    return out;
}

}  // namespace

LevelPlay PlayLevel(const SceneRegistrar& registrar, const std::string& sceneName, const PlayPlan& plan,
                    const LevelCheckLimits& limits) {
    return Play(registrar, sceneName, plan, limits, nullptr);
}

LevelSurvey SurveyLevel(const SceneRegistrar& registrar, const std::string& sceneName,
                        const LevelCheckLimits& limits) {
    LevelSurvey s;
    s.play = Play(registrar, sceneName, PlayPlan{.mode = AutoplayMode::Survey}, limits, &s.knobs);
    return s;
}

// The same seed and index give the same result, so a jittered play can be repeated. The added 1
// keeps seed 0 with index 0 from starting at zero, which the mixing would leave at zero.
std::uint64_t JitterSeed(std::uint64_t seed, int index) {
    // splitmix64 of both, so neighbouring seeds give unrelated strokes.
    std::uint64_t z = seed * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(index) + 1;
    // Each step can be undone (xor with a shift, odd multiplier, wrapping arithmetic), so
    // different indices under one seed never end up with the same jitter seed.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// With `jitterPlays` at 3 this runs five plays, one after another. All share the same limits and
// engine seed, so the jittered ones differ only in their jitter seed.
LevelCheckResult CheckLevel(const SceneRegistrar& registrar, const std::string& sceneName,
                            const LevelCheckLimits& limits, int jitterPlays, std::uint64_t jitterSeed) {
    LevelCheckResult r;
    r.level = sceneName;
    r.tips = PlayLevel(registrar, sceneName, AutoplayMode::Tips, limits);
    r.idle = PlayLevel(registrar, sceneName, AutoplayMode::Idle, limits);
    for (int i = 0; i < jitterPlays; ++i)
        r.jitter.push_back(
            PlayLevel(registrar, sceneName,
                      PlayPlan{.mode = AutoplayMode::Tips, .jitter = JitterSeed(jitterSeed, i)}, limits));
    return r;
}

bool LevelCheckResult::jitterPassed() const {
    // True for an empty list, so a check without jitter plays rests on the tips and idle plays
    // alone.
    return std::all_of(jitter.begin(), jitter.end(), [](const LevelPlay& p) { return p.passed; });
}

// Both plays keep `passed` at false and carry the same problem, so the result fails whichever one
// is read.
LevelCheckResult FailedCheck(const std::string& sceneName, const std::string& problem) {
    LevelCheckResult r;
    r.level = sceneName;
    r.tips.problems = {problem};
    r.idle.problems = {problem};
    return r;
}

nlohmann::ordered_json LevelCheckResult::ToJson() const {
    nlohmann::ordered_json j;
    j["level"] = level;
    j["tipsWin"] = tips.passed;
    j["idleLose"] = idle.passed;
    double seconds = tips.totalGameSeconds + idle.totalGameSeconds;
    for (const LevelPlay& p : jitter)
        seconds += p.totalGameSeconds;
    // Left out when no jitter play ran, so that the line does not claim a win that was not tried.
    if (!jitter.empty()) j["jitterWin"] = jitterPassed();
    j["gameSeconds"] = Round(seconds);
    j["tips"] = PlayJson(tips);
    j["idle"] = PlayJson(idle);
    if (!jitter.empty()) {
        nlohmann::ordered_json plays = nlohmann::ordered_json::array();
        for (const LevelPlay& p : jitter)
            plays.push_back(PlayJson(p));
        j["jitter"] = plays;
    }
    return j;
}

std::optional<LevelCheckResult> LevelCheckResult::FromJson(const nlohmann::json& j) {
    // A line without a string "level" is refused here; wrong types further in throw and end in the
    // catch below.
    if (!j.is_object() || !j.contains("level") || !j["level"].is_string()) return std::nullopt;
    try {
        LevelCheckResult r;
        r.level = j["level"].get<std::string>();
        // The key is tested first because indexing a const JSON object with a missing key is
        // undefined behaviour.
        if (j.contains("tips")) r.tips = PlayFromJson(j["tips"]);
        if (j.contains("idle")) r.idle = PlayFromJson(j["idle"]);
        if (j.contains("jitter"))
            for (const nlohmann::json& p : j["jitter"])
                r.jitter.push_back(PlayFromJson(p));
        // The top-level flags replace the "passed" just read from each play, and a line without
        // them counts as failed.
        r.tips.passed = j.value("tipsWin", false);
        r.idle.passed = j.value("idleLose", false);
        // The line keeps only the sum of both plays' game time.
        r.tips.totalGameSeconds = j.value("gameSeconds", 0.0);
        return r;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace knot
