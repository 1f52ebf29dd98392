/*
 * Plays a level by feeding scripted pointer events into the game's input, so ropes are drawn and
 * cut the way a finger would do it. The parsers turn option words into a mode, ropes and cuts, and
 * AddAutoplay hands the options to a component. Its Update waits for a new level to leave its
 * starting state, then Begin resets the results and starts a sequence that draws, cuts or surveys.
 * The sequences wait frames between press, move and release so the game can react, and leave their
 * outcome in the counters, problems, strokes and survey.
 */
#include "content/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "content/level/LevelKnobs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gui/EventSystem.h"
#include "engine/gui/Graphic.h"
#include "engine/gui/Selectable.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "flow/LevelManager.h"
#include "flow/scripts/LevelScript.h"
#include "rope/Connectable.h"
#include "rope/Rope.h"
#include "rope/RopeInput.h"
#include "rope/RopeManager.h"
#include "rope/TipCutInfo.h"
#include "services/AppOpenAdManager.h"
#include "services/MaxMeditation.h"

namespace knot {
namespace {

// The slow-time state is the drawing phase; an empty reference counts as not drawing.
bool Drawing(const Ref<LevelManager>& lm) {
    return lm && lm->LevelState() == LevelStates::PlayingSuperSlowTime;
}

// Longer than any introduction that hides the knobs (6 s of real time).
constexpr int kKnobWaitFrames = 10 * 60;
// Frames a play lets the level's scripts start the drawing phase in before it looks at the knobs.
constexpr int kScriptFrames = 2;

// A full-screen advert takes every press, as on a phone; a player waits it out.
bool AdvertCovers() {
    MaxMeditation* ads = MaxMeditation::Instance.get();
    return AppOpenAdManager::Instance().isShowingAd ||
           (ads && (ads->IsShowingInterstitialAd || ads->IsShowingRewardAd));
}

std::string KnobName(const Connectable* con) {
    if (!con) return "(none)";
    const Rigidbody2D* body = con->OwenerRigid.get();
    return "'" + (body ? body->gameObject().name : con->gameObject().name) + "'";
}

// A knob by its id in the file where the level keeps them, else by its body's name.
std::string KnobLabel(const level::LevelKnobs* ids, const Connectable* con) {
    const std::string id = ids ? ids->IdOf(con) : "";
    return id.empty() ? KnobName(con) : "'" + id + "'";
}

// Where a player would put a finger on this world point; none when it is off the screen.
std::optional<Vec2> ScreenPoint(Vec2 world) {
    Camera* cam = Camera::main();
    if (!cam) return std::nullopt;
    Vec2 p = cam->WorldToScreenPoint(Vec3(world)).xy();
    if (p.x < 0 || p.y < 0 || p.x > static_cast<float>(Screen::width) ||
        p.y > static_cast<float>(Screen::height))
        return std::nullopt;
    return p;
}

// The circle a press must land in to find the knob: its touch collider in the world.
struct TouchArea {
    Vec2 centre;
    float radius = 0;
};
TouchArea AreaOf(const Connectable& con) {
    const CircleCollider2D* circle = con.circleCollider.get();
    // Without an attached circle there is nothing to measure, so the area shrinks to the knob's
    // own position with radius 0.
    if (!circle || !circle->isAttached()) return {con.position(), 0};
    const Bounds b = circle->bounds();
    // The smaller half extent is taken, so the circle stays inside the bounds when they are not
    // square.
    return {b.center.xy(), std::min(b.extents.x, b.extents.y)};
}

// The interface element a press lands on, by the name a designer knows it by:
// the control it belongs to, else the topmost graphic.
std::string InterfaceName(Vec2 screen) {
    std::vector<Graphic*> over = EventSystem::RaycastAll(screen);
    if (over.empty()) return "";
    // Climbs from the topmost graphic to the nearest ancestor with a Selectable, so a press on a
    // button's label is reported under the button's name.
    for (Transform* t = &over.front()->transform(); t; t = t->parent())
        if (t->gameObject().GetComponent<Selectable>()) return t->gameObject().name;
    return over.front()->gameObject().name;
}

// What kept a press on the knob from starting a rope, as a level designer would want it said.
std::string WhyNoStart(const Connectable& knob, Vec2 screen) {
    // The first reason that applies is the one given. PointerOverUI takes no position, so this
    // must be asked while the pointer still rests where the press was made.
    if (RopeInput::PointerOverUI()) {
        const std::string name = InterfaceName(screen);
        return "the interface covers it" + (name.empty() ? "" : " ('" + name + "')");
    }
    if (!knob.gameObject().activeInHierarchy()) return "the knob is hidden";
    if (knob.UsedUp) return "the knob already holds a rope";
    return "a press there finds no knob";
}

// The knob at the other end of the rope this knob holds.
const Connectable* OtherEnd(const Connectable* knob) {
    const Rope* rope = knob ? knob->connectedRope.get() : nullptr;
    if (!rope) return nullptr;
    // A rope is shared by the knobs it joins, so the other end is found as a different knob
    // holding the same rope.
    for (const Connectable* c : FindObjectsOfType<Connectable>())
        if (c != knob && c->connectedRope.get() == rope) return c;
    return nullptr;
}

// What stands between two knobs, by name, for a rope that cannot pass.
std::string Blocks(std::uint32_t layers, const Connectable& from, const Connectable& to) {
    std::string names;
    for (const GameObject* block :
         RopeManager::GetPathBlocks(layers, from.position(), to.position(), &from)) {
        const Rigidbody2D* toBody = to.OwenerRigid.get();
        // The target's own body is the destination and not an obstacle, so the listing stops
        // there.
        if (toBody && block == &toBody->gameObject()) break;
        const std::string name = "'" + block->name + "'";
        // The quotes are part of the search, so 'box' is still added when 'box2' is already
        // listed, while a second 'box' is not.
        if (names.find(name) == std::string::npos) names += (names.empty() ? "" : ", ") + name;
    }
    return names.empty() ? "something" : names;
}

bool InPlay(const Connectable& knob) {
    return knob.gameObject().activeInHierarchy() && KnobVisibility::IsShown(knob);
}

// The two knobs of "A-B": split at the '-' after which both sides are knobs
// of the level, so ids that hold a '-' still work; the error when none or
// several splits do.
struct Resolved {
    Connectable* start = nullptr;
    Connectable* end = nullptr;
    std::string error;
};
Resolved Resolve(const level::LevelKnobs& ids, const std::string& rope) {
    Resolved found;
    int splits = 0;
    std::vector<std::string> missing;
    // For "a-b-c" this tries "a" with "b-c", then "a-b" with "c". The loop does not stop at a
    // match, because a second one makes the choice ambiguous.
    for (std::size_t dash = rope.find('-'); dash != std::string::npos; dash = rope.find('-', dash + 1)) {
        const std::string a = rope.substr(0, dash), b = rope.substr(dash + 1);
        Connectable* ka = ids.Find(a);
        Connectable* kb = ids.Find(b);
        if (ka && kb) {
            ++splits;
            found.start = ka;
            // Only the first split that fails leaves its names here; later ones would add pieces
            // of the same text.
            found.end = kb;
        } else if (missing.empty()) {
            if (!ka) missing.push_back(a);
            if (!kb) missing.push_back(b);
        }
    }
    if (splits == 1 && found.start == found.end) found.error = "both ends are the same knob";
    if (splits > 1) found.error = "it splits into two knobs of the level in more than one way";
    if (splits == 0) {
        std::string names;
        for (const std::string& m : missing)
            names += (names.empty() ? "'" : " or '") + m + "'";
        std::string known;
        for (const auto& [id, knob] : ids.knobs)
            known += (known.empty() ? "" : ", ") + id;
        // With a single '-' the unknown names can be given. With several, no one split is more to
        // blame than another, so the message speaks of them all.
        found.error = (rope.find('-') == rope.rfind('-') ? "the level has no knob " + names
                                                         : "no '-' in it parts two knobs of the level") +
                      " (its knobs: " + (known.empty() ? "none" : known) + ")";
    }
    // An error never comes with knobs, so a caller cannot draw a rope from a failed or ambiguous
    // match.
    if (!found.error.empty()) found.start = found.end = nullptr;
    return found;
}

}  // namespace

std::optional<AutoplayMode> ParseAutoplayMode(std::string_view word) {
    if (word == "tips") return AutoplayMode::Tips;
    if (word == "idle") return AutoplayMode::Idle;
    return std::nullopt;
}

namespace {

std::optional<double> Number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // strtod needs a terminated string, which a string_view does not promise.
    const std::string t(text);
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // The whole text has to be a finite number: "1.5x", "inf" and "nan" are all refused.
    if (end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string Trimmed(double v) {
    char text[32];
    // %g drops trailing zeros, so 2.50 is written as 2.5 and 3.0 as 3.
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

std::optional<AutoplayCut> ParseAutoplayCut(std::string_view word, std::string& error) {
    const std::size_t first = word.find('@');
    const std::size_t second = first == std::string_view::npos ? first : word.find('@', first + 1);
    AutoplayCut cut;
    cut.rope = std::string(word.substr(0, first));
    // Without a second '@' the count computed here runs far past the end of the word, and substr
    // then stops at the end.
    const std::optional<double> after =
        first == std::string_view::npos ? std::nullopt : Number(word.substr(first + 1, second - first - 1));
    const std::optional<double> at =
        second == std::string_view::npos ? std::optional<double>(0.5) : Number(word.substr(second + 1));
    if (cut.rope.empty() || !after || *after < 0 || *after > 600 || !at || *at < 0 || *at > 1) {
        error =
            "a cut is ROPE@SECONDS or ROPE@SECONDS@AT (a ready-made rope's id or place, 0 to 600 game "
            "seconds after normal time returns, 0 to 1 along it), not '" +
            std::string(word) + "'";
        return std::nullopt;
    }
    cut.after = *after;
    cut.at = static_cast<float>(*at);
    return cut;
}

std::string ToString(const AutoplayCut& cut) {
    // The middle is the default place, so it is left out and the text still parses back to a cut
    // at 0.5.
    return cut.rope + "@" + Trimmed(cut.after) + (cut.at == 0.5f ? "" : "@" + Trimmed(cut.at));
}

// Takes the cuts off the end first, then reads what is left as a mode word or a "ropes:" list. For
// "idle/cuts:r1@2,r2@3" that leaves "idle" and two cuts.
std::optional<AutoplayChoice> ParseAutoplay(std::string_view word, std::string& error) {
    constexpr std::string_view kCuts = "/cuts:";
    std::vector<AutoplayCut> cuts;
    if (const std::size_t slash = word.find(kCuts); slash != std::string_view::npos) {
        std::string_view list = word.substr(slash + kCuts.size());
        word = word.substr(0, slash);
        while (true) {
            const std::size_t comma = list.find(',');
            // Without a comma, substr takes the rest of the list. A trailing comma leaves an empty
            // last item, which is refused as a cut.
            auto cut = ParseAutoplayCut(list.substr(0, comma), error);
            if (!cut) {
                error = "--autoplay: " + error;
                return std::nullopt;
            }
            cuts.push_back(std::move(*cut));
            if (comma == std::string_view::npos) break;
            list = list.substr(comma + 1);
        }
    }
    if (auto mode = ParseAutoplayMode(word)) {
        if (!cuts.empty() && *mode != AutoplayMode::Idle) {
            error = "--autoplay tips: the tip's own cuts are swiped; give cuts after 'idle' or 'ropes:...'";
            return std::nullopt;
        }
        return AutoplayChoice{*mode, {}, std::move(cuts)};
    }
    constexpr std::string_view kRopes = "ropes:";
    if (!word.starts_with(kRopes)) {
        error =
            "--autoplay takes 'tips', 'idle' or 'ropes:A-B,C-D' (either of the last two with "
            "'/cuts:ROPE@SECONDS,...'), not '" +
            std::string(word) + "'";
        return std::nullopt;
    }
    AutoplayChoice choice{AutoplayMode::Ropes, {}, std::move(cuts)};
    std::string_view list = word.substr(kRopes.size());
    while (true) {
        const std::size_t comma = list.find(',');
        const std::string_view rope = list.substr(0, comma);
        const std::size_t dash = rope.find('-');
        // Only the shape is checked here, because the knobs are known only once a level runs;
        // Resolve looks them up then. An empty item has no '-', so back() is not reached on an
        // empty view.
        if (dash == std::string_view::npos || dash == 0 || rope.back() == '-') {
            error = "--autoplay ropes: each rope is two knob ids joined by '-' (boy.rightHand-nail), not '" +
                    std::string(rope) + "'";
            return std::nullopt;
        }
        choice.ropes.emplace_back(rope);
        if (comma == std::string_view::npos) break;
        list = list.substr(comma + 1);
    }
    return choice;
}

void Autoplay::StrokeInput::Poll(std::vector<InputEvent>& out) {
    if (next) {
        std::vector<InputEvent> theirs;
        next->Poll(theirs);
        for (const InputEvent& e : theirs) {
            // While a scripted press is held, pointer events of the wrapped source are dropped, or
            // a real mouse would pull the stroke off its path. Key events still pass.
            const bool pointer = e.kind != InputEvent::Kind::KeyDown && e.kind != InputEvent::Kind::KeyUp;
            if (!(holding && pointer)) out.push_back(e);
        }
    }
    script.Poll(out);
}

void Autoplay::Awake() {
    Instance = this;
}

void Autoplay::OnDestroy() {
    // input_ is part of this component, so Input must not go on pointing at it once the component
    // is gone.
    Uninstall();
}

void Autoplay::Install() {
    // Wrapping twice would make input_ its own next source, and Poll would then call itself
    // without end.
    if (Input::source() == &input_) return;
    input_.next = Input::source();
    Input::SetSource(&input_);
}

void Autoplay::Uninstall() {
    // Restores the wrapped source only while ours is the active one; a source set since then stays
    // in place.
    if (Input::source() == &input_) Input::SetSource(input_.next);
    input_.next = nullptr;
}

void Autoplay::Update() {
    LevelManager* current = LevelManager::Instance.get();
    // `level` remembers the manager last begun, so Begin runs once for each level and again when
    // another manager takes over.
    if (!current || current == level.get()) return;
    // A level with no rope to draw goes from its start straight to normal time.
    if (current->LevelState() == LevelStates::StartingScene) return;
    Begin(*current);
}

void Autoplay::Begin(LevelManager& lm) {
    // Sequences of the previous level have to stop before the reset, or they would go on writing
    // into the counters and lists of the new one.
    StopAllSequences();
    // A sequence stopped in mid-stroke leaves the pointer down, so it is lifted here before
    // anything new is pressed.
    if (input_.holding) Release(Input::mousePosition());
    level = &lm;
    ropesDrawn = 0;
    cutsMade = 0;
    finished = false;
    ropesFinished = false;
    problems.clear();
    strokes.clear();
    survey = {};
    // The same strokes in every level of a run, whatever came before.
    if (jitter) random_.seed(*jitter);
    const std::string scene = lm.gameObject().scene() ? lm.gameObject().scene()->name() : "?";
    switch (mode) {
        case AutoplayMode::Idle:
            Log::Info("autoplay: no ropes in '", scene, "'; normal time from here");
            // Idle skips drawing by ending the slow phase at once. This also starts the normal
            // time that any chosen cuts are measured from.
            if (lm.LevelState() == LevelStates::PlayingSuperSlowTime) lm.PlayingInNormalTime();
            if (!cuts.empty()) {
                StartSequence(chosenCuts(&lm));
                return;
            }
            finished = true;
            return;
        case AutoplayMode::Survey:
            StartSequence(surveyKnobs(&lm));
            return;
        default:
            break;
    }
    // Plan reports through `problems`, which was cleared above, so anything found in it afterwards
    // comes from this level's plan.
    std::vector<Planned> plan = Plan(lm);
    if (!problems.empty()) {
        // A misspelt knob draws nothing: half a choice would be judged as if it were the whole.
        finished = true;
        return;
    }
    Log::Info("autoplay: drawing ", plan.size(), mode == AutoplayMode::Tips ? " tip" : "", " ropes",
              mode == AutoplayMode::Tips && !lm.TipCuts.empty()
                  ? " and cutting " + std::to_string(lm.TipCuts.size()) + " ready-made ones"
                  : std::string(),
              " in '", scene, "'", jitter ? " with jitter" : "");
    StartSequence(drawRopes(&lm, std::move(plan)));
}

std::vector<Autoplay::Planned> Autoplay::Plan(LevelManager& lm) {
    std::vector<Planned> plan;
    const level::LevelKnobs* ids = level::LevelKnobs::Of(lm);
    if (mode == AutoplayMode::Tips) {
        if (lm.TipRopes.empty() && lm.TipCuts.empty()) Problem("the level has no tip ropes or cuts");
        for (std::size_t i = 0; i < lm.TipRopes.size(); ++i) {
            Connectable* a = lm.TipRopes[i].StartCon.get();
            Connectable* b = lm.TipRopes[i].EndCon.get();
            // A tip knob that is missing is planned all the same; drawRopes reports it when its
            // turn comes and goes on with the next rope.
            plan.push_back({a, b,
                            "tip rope " + std::to_string(i + 1) + " (" + KnobLabel(ids, a) + " to " +
                                KnobLabel(ids, b) + ")"});
        }
        return plan;
    }
    if (ropes.empty()) Problem("no ropes to draw");
    for (std::size_t i = 0; i < ropes.size(); ++i) {
        const std::string what = "rope " + std::to_string(i + 1) + " (" + ropes[i] + ")";
        if (!ids) {
            Problem(what + ": the level keeps no knob ids", true);
            continue;
        }
        // A rope that cannot be resolved is reported and left out, and the loop goes on, so one
        // run names every bad rope in the choice.
        Resolved r = Resolve(*ids, ropes[i]);
        if (!r.error.empty()) {
            Problem(what + ": " + r.error, true);
            continue;
        }
        plan.push_back({r.start, r.end, what});
    }
    return plan;
}

// `error` changes only the log level. Either way the line lands in `problems`, and a line there
// keeps Begin from drawing and the later cuts from being swiped.
void Autoplay::Problem(std::string line, bool error) {
    if (error)
        Log::Error("autoplay: ", line);
    else
        Log::Warning("autoplay: ", line);
    problems.push_back(std::move(line));
}

void Autoplay::Press(Vec2 screen) {
    Install();
    // The pointer moves first, so that the press happens at the new place and not where the last
    // stroke ended.
    input_.script.PointerMove(screen);
    input_.script.PointerDown(screen);
    // From here on StrokeInput holds back the other source's pointer events, until Release clears
    // the flag.
    input_.holding = true;
}

void Autoplay::Move(Vec2 screen) {
    input_.script.PointerMove(screen);
}

void Autoplay::Release(Vec2 screen) {
    Install();
    input_.script.PointerMove(screen);
    input_.script.PointerUp(screen);
    input_.holding = false;
}

double Autoplay::Uniform() {
    // The shift leaves 53 bits of a 64-bit draw. A double holds that many exactly, so the scaled
    // result cannot round up to 1.
    return static_cast<double>(random_() >> 11) * 0x1.0p-53;  // [0, 1)
}

// Gives an offset from the knob's position and not a point, so that callers can add it to wherever
// the knob is in a later frame. Without jitter it is zero, the knob's own position. With jitter it
// draws points in the touch circle until one clearly belongs to this knob.
Vec2 Autoplay::Aim(const Connectable& knob, const Connectable* from) {
    if (!jitter) return {};
    const TouchArea area = AreaOf(knob);
    // The knob's own part of its circle, on the screen: where the rope
    // manager picks it (the nearest knob under the finger; for a release,
    // the nearest one a rope from `from` may reach), with a little to spare,
    // since the knobs move on while the stroke goes on. Where circles
    // overlap, the nearer knob takes the press, as a player pressing between
    // two hands expects.
    constexpr float kSpare = 0.03f;
    const RopeManager* rm = level ? level->CurrentRopeManager.get() : nullptr;
    const std::uint32_t blocks = rm ? rm->ImpassableLayers : 0;
    auto own = [&](Vec2 p) {
        if (!ScreenPoint(p)) return false;  // a finger reaches only what is on the screen
        const float mine = Vec2::Distance(p, knob.position());
        bool picked = false;
        for (Connectable* c : RopeManager::GetConnectablesOrderByNearest(p, from)) {
            // For a release, knobs that a rope from `from` cannot reach do not compete for the
            // point.
            if (from && !RopeManager::IsPathClear(blocks, from, c)) continue;
            if (c == &knob) {
                // The scan goes on after the knob itself is found, because one slightly farther
                // away may still lie within the spare distance.
                picked = true;
                continue;
            }
            // With this knob 0.20 away, another at 0.22 rules the point out, as 0.22 is below
            // 0.23; one at 0.25 does not.
            if (Vec2::Distance(p, c->position()) < mine + kSpare) return false;
        }
        return picked;
    };
    for (int attempt = 0; attempt < 64; ++attempt) {
        // Without the root, points would crowd the centre. A draw of 0.25 gives half the radius,
        // and that inner circle holds a quarter of the area.
        const float r = area.radius * static_cast<float>(std::sqrt(Uniform()));  // even over the disc
        const float a = static_cast<float>(Uniform() * 2 * 3.14159265358979323846);
        // The circle need not be centred on the knob, so the offset includes the distance between
        // the two.
        const Vec2 offset = area.centre - knob.position() + Vec2{r * std::cos(a), r * std::sin(a)};
        if (own(knob.position() + offset)) return offset;
    }
    // After 64 misses the aim falls back to the knob's own position.
    return {};
}

Sequence Autoplay::drawRopes(Ref<LevelManager> lm, std::vector<Planned> plan) {
    // With jitter a rope gets a single try; otherwise at least one, even when triesPerRope is zero
    // or negative.
    const int tries = jitter ? 1 : std::max(1, triesPerRope);
    // The level's scripts see the drawing phase in this frame too: an
    // introduction takes its knobs out of play now, not before a press.
    for (int k = 0; k < kScriptFrames; ++k)
        co_await NextFrame{};
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const std::string& what = plan[i].what;
        if (!plan[i].start || !plan[i].end) {
            Problem(what + ": a knob is missing");
            continue;
        }
        if (jitter && i > 0) {
            WaitForSecondsRealtime pause(Uniform() * maxPauseSeconds);
            co_await pause;
        }
        // Knobs can disappear during any of the waits below, so these references are tested again
        // after each wait before they are used.
        Ref<Connectable> start = plan[i].start, end = plan[i].end;
        std::string why;
        bool made = false, wrong = false;
        for (int attempt = 0; attempt < tries && !made; ++attempt) {
            while (lm && AdvertCovers())
                co_await NextFrame{};
            // A knob a script took out of play for a while (an introduction)
            // is waited for, as a player would; one that stays out fails below.
            for (int waited = 0; waited < kKnobWaitFrames && lm && start && end &&
                                 !(KnobVisibility::IsShown(*start) && KnobVisibility::IsShown(*end));
                 ++waited)
                co_await NextFrame{};
            Ref<RopeManager> rm = lm ? lm->CurrentRopeManager : Ref<RopeManager>{};
            // Asked before the drawing phase, because spending the last rope also ends that phase
            // and the allowance is the more exact reason.
            if (rm && rm->RopeCount <= 0) {
                why = "the allowance is spent";
                break;
            }
            if (!Drawing(lm)) {
                why = "the drawing phase was over";
                break;
            }
            if (!rm) {
                why = "the level has no rope manager";
                break;
            }
            if (!start || !end) {
                why = "a knob is gone";
                break;
            }
            // The release is aimed with the start knob as its origin, so only knobs that this rope
            // could reach count as rivals.
            const Vec2 pressAt = Aim(*start, nullptr), releaseAt = Aim(*end, start.get());
            std::optional<Vec2> from = ScreenPoint(start->position() + pressAt),
                                to = ScreenPoint(end->position() + releaseAt);
            if (!from || !to) {
                // Names the knob that is off the screen; when both are, the start knob is named.
                why = "knob " +
                      KnobLabel(lm ? level::LevelKnobs::Of(*lm) : nullptr, from ? end.get() : start.get()) +
                      " is off the screen";
                break;
            }
            Stroke stroke;
            const TouchArea startArea = AreaOf(*start);
            stroke.press = start->position() + pressAt;
            stroke.pressCentre = startArea.centre;
            stroke.pressRadius = startArea.radius;
            // A drop below this count is the sign, after the release, that a rope was really made.
            const int before = rm->RopeCount;
            Press(*from);
            co_await NextFrame{};  // the press reached the rope manager in this frame
            // The knob the manager took, which need not be the one meant. It is kept so that the
            // finished rope can be compared with the plan.
            const Ref<Connectable> picked = rm ? rm->startConnectable : Ref<Connectable>{};
            // Asked now, while the pointer is still where the press was.
            const std::string noStart = picked || !start ? "" : WhyNoStart(*start, *from);
            for (int k = 1; k <= dragFrames && start && end; ++k) {
                // Both ends are worked out anew in each frame, because the knobs move while the
                // stroke is under way.
                std::optional<Vec2> p = ScreenPoint(start->position() + pressAt),
                                    q = ScreenPoint(end->position() + releaseAt);
                // With dragFrames at 4 the pointer goes to 0.2, 0.4, 0.6 and 0.8 of the way, and
                // Release makes the last step. When an end is off the screen the pointer waits
                // where it is.
                if (p && q)
                    Move(*p + (*q - *p) * (static_cast<float>(k) / static_cast<float>(dragFrames + 1)));
                co_await NextFrame{};
            }
            if (end) {
                const TouchArea endArea = AreaOf(*end);
                stroke.release = end->position() + releaseAt;
                stroke.releaseCentre = endArea.centre;
                stroke.releaseRadius = endArea.radius;
                // If the end knob is gone or off the screen, `to` keeps its earlier value, so the
                // pointer is still released somewhere valid.
                if (std::optional<Vec2> q = ScreenPoint(stroke.release)) to = q;
            }
            strokes.push_back(stroke);
            Release(*to);
            co_await NextFrame{};  // the release made the rope, or not, in this frame
            if (rm && rm->RopeCount < before) {
                // A rope was spent; if it is not the meant one, trying again would spend another.
                made = true;
                // The rope is the right one only if the press took the start knob and both knobs
                // now hold the same rope.
                if (picked != start || !start || !end ||
                    start->connectedRope.get() != end->connectedRope.get()) {
                    wrong = true;
                    const level::LevelKnobs* ids = lm ? level::LevelKnobs::Of(*lm) : nullptr;
                    why = "the rope was made between other knobs (the press took knob " +
                          KnobLabel(ids, picked.get()) + ", the release " +
                          KnobLabel(ids, OtherEnd(picked.get())) + ")";
                }
                break;
            }
            why = picked ? "the release made no rope (no free knob with a clear path there)"
                         : "the press started no rope: " + (noStart.empty() ? "the knob is gone" : noStart);
            // A blocked way is a more exact reason than the general one above, so it replaces it.
            if (picked && start && end &&
                !RopeManager::IsPathClear(rm->ImpassableLayers, start.get(), end.get()))
                why = "the release made no rope: the way is blocked by " +
                      Blocks(rm->ImpassableLayers, *start, *end);
            // The settling frames are spent only when another try follows.
            for (int k = 0; k < settleFrames && lm && attempt + 1 < tries; ++k)
                co_await NextFrame{};
        }
        if (made && !wrong) {
            ++ropesDrawn;
            continue;
        }
        Problem(what + ": " + why);
        // Once the drawing phase is over no later rope can be made, so the rest are left out
        // without a problem line for each.
        if (!Drawing(lm)) break;
    }
    if (input_.holding) Release(Input::mousePosition());
    // Set before any swipe, so the end of the drawing can be told apart from `finished`, which
    // waits for the cuts as well.
    ropesFinished = true;
    // Cuts follow only when no rope had a problem; otherwise they would be made on a level that is
    // not in the planned state.
    if (mode == AutoplayMode::Tips && lm && !lm->TipCuts.empty() && problems.empty()) {
        const level::LevelKnobs* ids = level::LevelKnobs::Of(*lm);
        std::vector<PlannedCut> plan;
        for (std::size_t i = 0; i < lm->TipCuts.size(); ++i) {
            const TipCutInfo& cut = lm->TipCuts[i];
            plan.push_back({cut, "tip cut " + std::to_string(i + 1) + " (the rope " +
                                     KnobLabel(ids, cut.StartCon.get()) + " to " +
                                     KnobLabel(ids, cut.EndCon.get()) + ")"});
        }
        Sequence swipes = cutRopes(lm, std::move(plan), false);
        co_await std::move(swipes);
    } else if (mode == AutoplayMode::Ropes && lm && !cuts.empty() && problems.empty()) {
        Sequence swipes = chosenCuts(lm);
        co_await std::move(swipes);
    }
    finished = true;
}

// Matches the chosen cuts with the level's ready-made ropes, sorts them by time and hands them to
// cutRopes. One bad cut cancels all the swipes, but the rest are still checked, so every mistake
// is reported.
Sequence Autoplay::chosenCuts(Ref<LevelManager> lm) {
    const level::LevelKnobs* ids = lm ? level::LevelKnobs::Of(*lm) : nullptr;
    std::vector<PlannedCut> plan;
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        const std::string what = "cut " + std::to_string(i + 1) + " (" + ToString(cuts[i]) + ")";
        const level::LevelKnobs::ReadyRope* rope = ids ? ids->FindRope(cuts[i].rope) : nullptr;
        if (!rope) {
            std::string known;
            for (std::size_t k = 0; ids && k < ids->ropes.size(); ++k)
                known += (known.empty() ? "" : ", ") + ids->RopeName(k);
            Problem(what + ": the level has no ready-made rope '" + cuts[i].rope +
                        "' (its ready-made ropes: " + (known.empty() ? "none" : known) + ")",
                    true);
            continue;
        }
        if (lm && !lm->CanCut) {
            Problem(what + ": the level does not let a swipe cut (CanCut is off)", true);
            continue;
        }
        TipCutInfo cut;
        cut.StartCon = rope->StartCon;
        cut.EndCon = rope->EndCon;
        cut.at = cuts[i].at;
        cut.after = static_cast<float>(cuts[i].after);
        plan.push_back({cut, what});
    }
    // Swipes come in order of time, whatever order they were given in.
    std::stable_sort(plan.begin(), plan.end(),
                     [](const PlannedCut& a, const PlannedCut& b) { return a.cut.after < b.cut.after; });
    if (problems.empty()) {
        Sequence swipes = cutRopes(lm, std::move(plan), true);
        co_await std::move(swipes);
    }
    finished = true;
}

// Swipes each planned cut in turn. `chosen` tells the user's cuts from the level's tips: a rope
// that is no longer whole is only logged for the former but is a problem for the latter.
Sequence Autoplay::cutRopes(Ref<LevelManager> lm, std::vector<PlannedCut> plan, bool chosen) {
    // A swipe cuts only in normal time, which the last rope drawn brings back.
    for (int waited = 0; waited < kKnobWaitFrames && lm && lm->LevelState() != LevelStates::PlayingNormalTime;
         ++waited)
        co_await NextFrame{};
    if (!lm) co_return;
    if (lm->LevelState() != LevelStates::PlayingNormalTime) {
        Problem("the tip cuts: the level never returned to normal time");
        co_return;
    }
    // All cut times count from this moment and not from the cut before, so cuts at 2 and 5 seconds
    // are three seconds apart.
    const double normalFrom = Time::time;
    for (std::size_t i = 0; i < plan.size() && lm; ++i) {
        const TipCutInfo& cut = plan[i].cut;
        const std::string& what = plan[i].what;
        double after = cut.after;
        // The draw becomes a shift between minus and plus cutTimeJitter. A cut near the start
        // could fall before normal time, so it is held at 0.
        if (jitter) after = std::max(0.0, after + (Uniform() * 2 - 1) * cutTimeJitter);
        while (lm && (Time::time - normalFrom < after || AdvertCovers()))
            co_await NextFrame{};
        if (!lm) break;
        // Looked up only after the wait, since the rope may have been made or cut in the meantime.
        Rope* rope = cut.WholeRope();
        RopePoint point;
        if (!rope || !PointAlong(*rope, cut.at, point)) {
            // A chosen swipe over a rope already gone (cut by spikes, say) is
            // a player's swipe through air: the play goes on as it is.
            if (chosen)
                Log::Info("autoplay: ", what, ": the rope is not there whole any more; nothing to cut");
            else
                Problem(what + ": the rope is not there whole (not made yet, or cut already)");
            continue;
        }
        float at = cut.at;
        // cutAlongJitter is a distance while `at` is a share of the rope, hence the division: a
        // shift of 0.2 on a rope of length 4 moves `at` by 0.05. The clamp keeps the cut on the
        // rope.
        if (jitter)
            at = std::clamp(at + static_cast<float>(Uniform() * 2 - 1) * cutAlongJitter / point.length, 0.0f,
                            1.0f);
        // Across the rope as it hangs at each frame of the swipe, from one side to the other.
        auto across = [&](float share) -> std::optional<Vec2> {
            // Once the swipe has cut the rope this finds nothing more, and the last known point
            // and direction carry the stroke to its end.
            if (Rope* r = cut.WholeRope()) PointAlong(*r, at, point);
            const Vec2 normal{-point.direction.y, point.direction.x};
            // Share 0 is one swipeHalfLength to one side of the rope, 0.5 lies on the rope and 1
            // is as far on the other side.
            return ScreenPoint(point.position + normal * (swipeHalfLength * (1 - 2 * share)));
        };
        std::optional<Vec2> from = across(0), to = across(1);
        if (!from || !to || !ScreenPoint(point.position)) {
            Problem(what + ": the cut point is off the screen");
            continue;
        }
        Press(*from);
        co_await NextFrame{};
        // Asked one frame after the press, when the pointer has reached the cut point. The press
        // is lifted before going on, or it would stay held into the next cut.
        if (RopeInput::PointerOverUI()) {
            Release(*from);
            const std::string name = InterfaceName(*from);
            Problem(what + ": the interface covers the cut point" +
                    (name.empty() ? "" : " ('" + name + "')"));
            continue;
        }
        Vec2 last = *from;
        // Here the last step reaches share 1, so the pointer has crossed the whole width before it
        // is released.
        for (int k = 1; k <= dragFrames; ++k) {
            if (std::optional<Vec2> p = across(static_cast<float>(k) / static_cast<float>(dragFrames)))
                last = *p;
            Move(last);
            co_await NextFrame{};
        }
        Release(last);
        co_await NextFrame{};
        // Success is judged by the rope itself: if it is still whole a frame after the release,
        // the swipe went through nothing.
        if (cut.WholeRope()) {
            Problem(what + ": the swipe cut nothing");
            continue;
        }
        ++cutsMade;
    }
}

// Draws nothing. It waits until the level has settled, then lists its rope count, tips, ropes that
// may be cut and the knobs a player could press, with a reason for each knob that cannot be used.
Sequence Autoplay::surveyKnobs(Ref<LevelManager> lm) {
    const level::LevelKnobs* ids = lm ? level::LevelKnobs::Of(*lm) : nullptr;
    if (!ids) {
        Problem("the level keeps no knob ids", true);
        finished = true;
        co_return;
    }
    for (int k = 0; k < kScriptFrames; ++k)
        co_await NextFrame{};
    // As a player would, wait for an introduction to give back the knobs it took out of play.
    auto waiting = [&] {
        // A knob that already holds a rope is not waited for, since it is reported as unusable
        // whether it is shown or not.
        for (const auto& [id, knob] : ids->knobs)
            if (knob && !knob->UsedUp && !InPlay(*knob)) return true;
        return false;
    };
    for (int waited = 0; waited < kKnobWaitFrames && lm && waiting(); ++waited)
        co_await NextFrame{};
    while (lm && AdvertCovers())
        co_await NextFrame{};
    if (!lm) co_return;
    // Looked up again, because many frames may have passed since the first lookup.
    ids = level::LevelKnobs::Of(*lm);
    if (RopeManager* rm = lm->CurrentRopeManager.get()) survey.ropes = rm->RopeCount;
    for (const TipRopeInfo& tip : lm->TipRopes)
        survey.tips.push_back(ids->IdOf(tip.StartCon.get()) + "-" + ids->IdOf(tip.EndCon.get()));
    survey.tipCuts = static_cast<int>(lm->TipCuts.size());
    // Ready-made ropes are offered for cutting only where the level lets a swipe cut.
    if (lm->CanCut)
        for (std::size_t i = 0; i < ids->ropes.size(); ++i)
            survey.cutRopes.push_back(ids->RopeName(i));
    for (const auto& [id, ref] : ids->knobs) {
        const Connectable* knob = ref.get();
        std::string why;
        std::optional<Vec2> screen = knob ? ScreenPoint(knob->position()) : std::nullopt;
        // The first reason that applies is kept. The null test leads because the later ones read
        // the knob, and the screen test comes before the interface test, which needs the point.
        if (!knob) {
            why = "it is gone";
        } else if (knob->UsedUp) {
            why = "it holds a rope already (a ready-made one)";
        } else if (!InPlay(*knob)) {
            why = "it is hidden";
        } else if (!screen) {
            why = "it is off the screen";
        } else if (EventSystem::IsPointerOverGameObject(*screen)) {
            const std::string name = InterfaceName(*screen);
            why = "the interface covers it" + (name.empty() ? "" : " ('" + name + "')");
        } else {
            // Tries a press at the knob's exact position. Where touch circles overlap, the first
            // knob found may be another one, and then this one cannot be picked there.
            std::vector<Connectable*> found =
                RopeManager::GetConnectablesOrderByNearest(knob->position(), nullptr);
            if (found.empty())
                why = "a press there finds no knob";
            else if (found.front() != knob)
                why = "a press on it takes knob " + KnobLabel(ids, found.front());
        }
        // An empty reason means that nothing stands in the way of a press.
        if (why.empty())
            survey.knobs.push_back(id);
        else
            survey.out.push_back({id, why});
    }
    finished = true;
}

void AddAutoplay(const GameOptions& options) {
    if (options.autoplay == AutoplayMode::None) return;
    // Awake does not read these settings, so they can be filled in after the component is added;
    // Begin uses them once a level is running.
    auto* autoplay = GameObject::Create("Autoplay")->AddComponent<Autoplay>();
    autoplay->mode = options.autoplay;
    autoplay->ropes = options.autoplayRopes;
    autoplay->cuts = options.autoplayCuts;
    autoplay->jitter = options.autoplayJitter;
}

}  // namespace knot
