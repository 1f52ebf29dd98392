/*
 * Drives a level with random input in a headless engine and reports whether it kept answering.
 * PlayMonkey builds the engine, loads the first scene and runs it frame by frame; once the level
 * is up it asks MonkeyPlayer::Next for a frame of input, queues that on the scripted source, runs
 * the engine and then checks bodies, logged errors and progress. Next hands out frames from a
 * queue, and Plan refills the queue from the live scene, so the player has to be asked while the
 * engine and its scene exist. Whatever goes wrong becomes a line in the result's problems, and
 * MonkeyResult converts itself to JSON and back.
 */
#include "content/Monkey.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "content/Services.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gui/EventSystem.h"
#include "engine/gui/Graphic.h"
#include "engine/gui/RectTransform.h"
#include "engine/gui/Selectable.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "flow/scripts/LevelScript.h"
#include "rope/Connectable.h"
#include "rope/Rope.h"
#include "rope/RopeManager.h"
#include "rope/RopePiece.h"
#include "ui/UIPage.h"
#include "util/ScratchFolder.h"

namespace knot {
namespace {

// The step is fixed, so seconds in the limits turn into frames by multiplying by 60, however long
// a frame takes to compute.
constexpr double kFrame = 1.0 / 60.0;
// Caps the stored texts, not the count: errorsSeen goes on rising past this.
constexpr std::size_t kErrorsKept = 5;
// Frames a play may spend away from its level before the player is taken back to it.
constexpr int kMenuFrames = 4 * 60;

// Projects a world point to screen pixels, or gives nothing when there is no main camera or the
// point falls off the screen.
std::optional<Vec2> OnScreen(Vec2 world) {
    Camera* cam = Camera::main();
    if (!cam) return std::nullopt;
    const Vec2 p = cam->WorldToScreenPoint(Vec3(world)).xy();
    // Written as a negated "inside" test so that a NaN coordinate, for which each comparison is
    // false, is rejected too.
    if (!(p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(Screen::width) &&
          p.y < static_cast<float>(Screen::height)))
        return std::nullopt;
    return p;
}

// The selectable a press at `screen` reaches: the first one up from the topmost graphic there.
const Selectable* TakerAt(Vec2 screen) {
    const std::vector<Graphic*> over = EventSystem::RaycastAll(screen);
    if (over.empty()) return nullptr;
    // A graphic is often a child of its control, such as the label on a button, so the search
    // climbs through the parents. It does not ask whether the control is interactable; Controls
    // does that first.
    for (Transform* t = &over.front()->transform(); t; t = t->parent())
        if (const Selectable* s = t->gameObject().GetComponent<Selectable>()) return s;
    return nullptr;
}

// One decimal for the report: 20 gives "20.0 s".
std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", s);
    return text;
}

}  // namespace

MonkeyPlayer::MonkeyPlayer(std::uint64_t seed) : random_(seed) {}

// Keeps the top 53 bits of the draw, as many as a double holds exactly, and scales them by 2^-53,
// so the result cannot round up to 1. The code that multiplies by a size and truncates to get an
// index relies on that bound: with three items the index is 0, 1 or 2.
double MonkeyPlayer::Uniform() {
    return static_cast<double>(random_() >> 11) * 0x1.0p-53;  // [0, 1)
}

// Both ends are included: Between(0, 8) scales the draw by 9 and truncates, giving 0 to 8. It
// needs hi >= lo.
int MonkeyPlayer::Between(int lo, int hi) {
    return lo + static_cast<int>(Uniform() * (hi - lo + 1));
}

Vec2 MonkeyPlayer::Inside(Vec2 p) const {
    // Pixel centres stay strictly inside, whatever the rounding of a far point.
    const float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
    // A NaN would pass through std::clamp unchanged, so non-finite coordinates become 0 first. The
    // upper bound is held at 0 or more because std::clamp requires low <= high, which a screen of
    // size 0 would break. On a screen 800 wide, x = 1000 becomes 799.
    return {std::clamp(std::isfinite(p.x) ? p.x : 0.0f, 0.0f, std::max(0.0f, w - 1)),
            std::clamp(std::isfinite(p.y) ? p.y : 0.0f, 0.0f, std::max(0.0f, h - 1))};
}

// The narrowing to float can round a draw just below 1 up to the full width, so the point still
// goes through Inside.
Vec2 MonkeyPlayer::Anywhere() {
    return Inside(
        {static_cast<float>(Uniform() * Screen::width), static_cast<float>(Uniform() * Screen::height)});
}

// The shares are multiples of the target's radius: with radius 20, shares 0 to 0.8 land within 16
// pixels of the centre, and shares 1 to 3 land 20 to 60 pixels away, beside it. Inside may then
// pull a point near the screen's edge closer to the target than minShare asks.
Vec2 MonkeyPlayer::Near(const Target& t, float minShare, float maxShare) {
    const float r = t.radius * (minShare + (maxShare - minShare) * static_cast<float>(Uniform()));
    const float a = static_cast<float>(Uniform() * 2 * 3.14159265358979323846);
    return Inside(t.at + Vec2{r * std::cos(a), r * std::sin(a)});
}

// Lists the shown knobs whose centre is on the screen, with their size in pixels. Without a camera
// the list is empty, and Plan then turns the knob gestures into taps.
std::vector<MonkeyPlayer::Target> MonkeyPlayer::Knobs() const {
    std::vector<Target> out;
    Camera* cam = Camera::main();
    if (!cam) return out;
    for (const Connectable* c : FindObjectsOfType<Connectable>()) {
        if (!c->gameObject().activeInHierarchy() || !KnobVisibility::IsShown(*c)) continue;
        const std::optional<Vec2> at = OnScreen(c->position());
        if (!at) continue;
        // Used when the knob has no attached circle collider to measure.
        float radius = 20;
        if (const CircleCollider2D* circle = c->circleCollider.get(); circle && circle->isAttached()) {
            const Bounds b = circle->bounds();
            // Projects the collider's centre and a point on its right edge and takes the distance
            // between them, so the radius follows the camera's zoom. The floor of 4 pixels keeps a
            // tiny knob from shrinking to a single point.
            const Vec2 edge = cam->WorldToScreenPoint(Vec3(b.center.xy() + Vec2{b.extents.x, 0})).xy();
            radius = std::max(4.0f, Vec2::Distance(edge, cam->WorldToScreenPoint(b.center).xy()));
        }
        out.push_back({*at, radius});
    }
    // The scene's own order is its creation order: the same for the same seed.
    return out;
}

// Lists the controls that a press at their centre would reach. The corners are taken as screen
// pixels as they stand, with no camera projection, unlike in Knobs.
std::vector<MonkeyPlayer::Target> MonkeyPlayer::Controls() const {
    std::vector<Target> out;
    for (const Selectable* s : FindObjectsOfType<Selectable>()) {
        if (!s->gameObject().activeInHierarchy() || !s->IsInteractable()) continue;
        const RectTransform* rect = s->gameObject().GetComponent<RectTransform>();
        if (!rect) continue;
        Vec3 c[4];
        rect->GetWorldCorners(c);
        // Corners 0 and 2 are diagonal, so their midpoint is the centre whatever the rectangle's
        // proportions.
        const Vec2 centre{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
        if (!(centre.x >= 0 && centre.y >= 0 && centre.x < static_cast<float>(Screen::width) &&
              centre.y < static_cast<float>(Screen::height)))
            continue;
        // Only what a tap there reaches: a page that is hidden or covered takes nothing.
        if (TakerAt(centre) != s) continue;
        // Half the shorter side, so the circle stays within an upright rectangle: a 120 by 40
        // button gets radius 20.
        out.push_back({centre, std::min(std::abs(c[2].x - c[0].x), std::abs(c[2].y - c[0].y)) / 2});
    }
    return out;
}

// Picks a random rope and a random pair of neighbouring pieces on it, and returns the midpoint
// between them in screen pixels. `across` receives the direction at right angles to the rope
// there; it is left untouched when nothing is returned, so read it after checking the result.
std::optional<Vec2> MonkeyPlayer::RopePoint(Vec2& across) {
    std::vector<const Rope*> ropes;
    // A pair needs two pieces. Without this filter the size() - 1 below would be 0, or would wrap
    // round for an empty rope.
    for (const Rope* r : FindObjectsOfType<Rope>())
        if (r->ropePieces.size() >= 2) ropes.push_back(r);
    if (ropes.empty()) return std::nullopt;
    const Rope* rope = ropes[static_cast<std::size_t>(Uniform() * static_cast<double>(ropes.size()))];
    // A rope of five pieces has four pairs, so i runs from 0 to 3 and i + 1 stays in range.
    const std::size_t i =
        static_cast<std::size_t>(Uniform() * static_cast<double>(rope->ropePieces.size() - 1));
    const RopePiece* a = rope->ropePieces[i].get();
    const RopePiece* b = rope->ropePieces[i + 1].get();
    if (!a || !b) return std::nullopt;
    const Vec2 pa = a->transform().position().xy(), pb = b->transform().position().xy();
    const std::optional<Vec2> sa = OnScreen(pa), sb = OnScreen(pb);
    if (!sa || !sb) return std::nullopt;
    const Vec2 d = *sb - *sa;
    // The floor avoids dividing by zero when both pieces project to the same pixel; `across` is
    // then a zero vector and the swipe shrinks to a press on the spot.
    const float len = std::max(1e-3f, std::sqrt(d.x * d.x + d.y * d.y));
    // Turns the rope's direction by a quarter and scales it to length 1: d = (3, 4) has length 5
    // and gives (-0.8, 0.6).
    across = Vec2{-d.y / len, d.x / len};
    return (*sa + *sb) * 0.5f;
}

// Queues frames + 2 frames: a press, `frames` moves along the straight line, and a release. With
// `from` equal to `to` it is a tap held for that long. Touch strokes use finger 0; the others use
// the pointer.
void MonkeyPlayer::Stroke(Vec2 from, Vec2 to, int frames, bool touch) {
    from = Inside(from);
    to = Inside(to);
    using K = InputEvent::Kind;
    MonkeyFrame press;
    if (touch) {
        press.events.push_back({K::TouchDown, from, 0});
    } else {
        // The pointer is brought to the spot before the button goes down, since it may still be
        // where the last gesture left it.
        press.events.push_back({K::PointerMove, from});
        press.events.push_back({K::PointerDown, from});
    }
    planned_.push_back(std::move(press));
    for (int k = 1; k <= frames; ++k) {
        // Divides by frames + 1 because the release covers the last step: with four frames the
        // moves reach 1/5, 2/5, 3/5 and 4/5 of the way. It also keeps the divisor above zero when
        // there are no moves.
        const float share = static_cast<float>(k) / static_cast<float>(frames + 1);
        const Vec2 p = Inside(from + (to - from) * share);
        MonkeyFrame move;
        move.events.push_back(touch ? InputEvent{K::TouchMove, p, 0} : InputEvent{K::PointerMove, p});
        planned_.push_back(std::move(move));
    }
    // The last move and the lift share a frame, so the drag ends at `to` and not at the last point
    // on the way.
    MonkeyFrame release;
    if (touch) {
        release.events.push_back({K::TouchMove, to, 0});
        release.events.push_back({K::TouchUp, to, 0});
    } else {
        release.events.push_back({K::PointerMove, to});
        release.events.push_back({K::PointerUp, to});
    }
    planned_.push_back(std::move(release));
}

// An empty frame still runs the engine, so this lets game time pass with no input.
void MonkeyPlayer::Idle(int frames) {
    for (int k = 0; k < frames; ++k)
        planned_.emplace_back();
}

// Chooses one gesture by weight and queues its frames. Each gesture adds at least one frame, which
// Next counts on when it takes the front of the queue straight afterwards. A new gesture needs an
// entry at the same position in the enum, in kNames and in kWeights.
void MonkeyPlayer::Plan() {
    const std::vector<Target> knobs = Knobs();
    const std::vector<Target> controls = Controls();
    // Needs a non-empty list; the substitutions below see to that before the switch runs. The
    // reference points into this call's own list, so it must not outlive Plan.
    auto pick = [&](const std::vector<Target>& from) -> const Target& {
        return from[static_cast<std::size_t>(Uniform() * static_cast<double>(from.size()))];
    };
    enum Gesture {
        kTapKnob,
        kBesideKnob,
        kKnobToKnob,
        kKnobToSpace,
        kKnobToControl,
        kSwipe,
        kTapControl,
        kTapAnywhere,
        kTwoFingers,
        kBackKey,
        kPause,
        kBackground,
        kCount
    };
    static const char* const kNames[kCount] = {"tapKnob",       "besideKnob", "knobToKnob", "knobToSpace",
                                               "knobToControl", "swipe",      "tapControl", "tapAnywhere",
                                               "twoFingers",    "backKey",    "pause",      "background"};
    // Weights: most of a careless player's time goes on the knobs and the buttons.
    static const int kWeights[kCount] = {12, 8, 24, 8, 3, 10, 7, 5, 3, 2, 9, 1};
    int total = 0;
    for (int w : kWeights)
        total += w;
    // The weights add up to 92, so the roll is 0 to 91 and a weight of 24 means 24 chances in 92.
    int roll = Between(0, total - 1);
    int g = 0;
    // Subtracts weights until the roll falls inside one. A roll of 25 loses 12, then 8, and the 5
    // left is below 24, so it picks kKnobToKnob. As the roll is below the total, the walk stops
    // before kCount.
    while (roll >= kWeights[g]) {
        roll -= kWeights[g];
        ++g;
    }
    const bool needKnob =
        g == kTapKnob || g == kBesideKnob || g == kKnobToKnob || g == kKnobToSpace || g == kKnobToControl;
    // A knob gesture without knobs becomes a plain tap. This comes first, so a kKnobToControl that
    // reaches the next test is known to have knobs.
    if (needKnob && knobs.empty()) g = kTapAnywhere;
    if ((g == kTapControl || g == kKnobToControl) && controls.empty())
        g = knobs.empty() ? kTapAnywhere : kKnobToSpace;
    // Counted after the substitutions, so the report shows the gestures played and not the ones
    // rolled.
    ++gestures_[kNames[g]];
    // One draw in four makes the stroke a touch. The draw is made for gestures that ignore it as
    // well, so adding or moving it changes what a given seed plays.
    const bool touch = Uniform() < 0.25;
    switch (g) {
        case kTapKnob: {
            const Target& k = pick(knobs);
            const Vec2 p = Near(k, 0, 0.8f);
            Stroke(p, p, Between(0, 8), touch);
            break;
        }
        case kBesideKnob: {
            const Target& k = pick(knobs);
            // From the rim out to three radii, so the press tends to miss the knob narrowly; the
            // release point is drawn separately and makes a small drag.
            const Vec2 p = Near(k, 1.0f, 3.0f);
            Stroke(p, Near(k, 1.0f, 3.0f), Between(0, 8), touch);
            break;
        }
        case kKnobToKnob:
            // The two picks are independent, so a drag may start and end on the same knob.
            Stroke(Near(pick(knobs), 0, 0.9f), Near(pick(knobs), 0, 0.9f), Between(2, 24), touch);
            break;
        case kKnobToSpace:
            Stroke(Near(pick(knobs), 0, 0.9f), Anywhere(), Between(2, 24), touch);
            break;
        case kKnobToControl:
            Stroke(Near(pick(knobs), 0, 0.9f), Near(pick(controls), 0, 0.5f), Between(2, 16), touch);
            break;
        case kSwipe: {
            Vec2 across;
            // Half the swipe's length, 30 to 180 pixels. At 105 with four moves, the 210 pixels
            // are crossed in five steps of 42.
            const float half = static_cast<float>(30 + Uniform() * 150);
            // Seven times in ten it aims across a rope, with the middle of the swipe on the rope.
            // When RopePoint finds nothing, or in the other three, the swipe joins two random
            // points.
            if (std::optional<Vec2> at = Uniform() < 0.7 ? RopePoint(across) : std::nullopt)
                Stroke(*at - across * half, *at + across * half, Between(1, 6), touch);
            else
                Stroke(Anywhere(), Anywhere(), Between(1, 6), touch);
            break;
        }
        case kTapControl: {
            const Vec2 p = Near(pick(controls), 0, 0.6f);
            Stroke(p, p, Between(0, 4), touch);
            break;
        }
        case kTapAnywhere: {
            const Vec2 p = Anywhere();
            Stroke(p, p, Between(0, 6), touch);
            break;
        }
        case kTwoFingers: {
            // A second finger lands and lifts while the first draws.
            using K = InputEvent::Kind;
            const Vec2 a = knobs.empty() ? Anywhere() : Near(pick(knobs), 0, 0.9f), b = Anywhere(),
                       c = Anywhere();
            // At least three moves, which leaves room for the second finger to land and lift
            // before the first one does.
            const int n = Between(3, 12);
            MonkeyFrame first;
            first.events.push_back({K::TouchDown, a, 0});
            planned_.push_back(std::move(first));
            for (int k = 1; k <= n; ++k) {
                MonkeyFrame f;
                f.events.push_back(
                    {K::TouchMove, Inside(a + (c - a) * (static_cast<float>(k) / (n + 1))), 0});
                // Finger 1 lands on the second move and lifts on move n / 2 + 2: move 3 when n is
                // 3, move 8 when n is 12. The lift has to come within the gesture, or the finger
                // would still be down when the next one starts.
                if (k == 2) f.events.push_back({K::TouchDown, b, 1});
                if (k == n / 2 + 2) f.events.push_back({K::TouchUp, b, 1});
                planned_.push_back(std::move(f));
            }
            MonkeyFrame last;
            last.events.push_back({K::TouchUp, c, 0});
            if (n / 2 + 2 > n) last.events.push_back({K::TouchUp, b, 1});
            planned_.push_back(std::move(last));
            break;
        }
        case kBackKey: {
            // Press and release go in separate frames, so the key is held across a frame boundary.
            MonkeyFrame down, up;
            down.events.push_back({InputEvent::Kind::KeyDown, {}, 0, KeyCode::Escape});
            up.events.push_back({InputEvent::Kind::KeyUp, {}, 0, KeyCode::Escape});
            planned_.push_back(std::move(down));
            planned_.push_back(std::move(up));
            break;
        }
        case kPause:
            Idle(Between(6, 180));
            break;
        case kBackground: {
            MonkeyFrame away;
            // Between 0.5 and 30.5 seconds away. The frame has no events; PlayMonkey spends the
            // time before running it.
            away.backgroundSeconds = 0.5 + Uniform() * 30;
            planned_.push_back(std::move(away));
            break;
        }
    }
    // A breath between gestures, as a hand lifts.
    Idle(Between(0, 24));
}

// Plans when the queue has run dry, so a gesture plays out to its end before the scene is looked
// at again. Call it once for each frame that will run, or part of a gesture is lost.
MonkeyFrame MonkeyPlayer::Next() {
    if (planned_.empty()) Plan();
    MonkeyFrame f = std::move(planned_.front());
    planned_.pop_front();
    return f;
}

// Built on the first call and kept for the rest of the program, so the reference stays valid.
// Entries match as a substring of the logged line: the shorter the part, the more lines it
// excuses.
const std::vector<AllowedError>& MonkeyAllowedErrors() {
    static const std::vector<AllowedError> kAllowed = {
        {"settings: no privacy-policy address is set",
         "the privacy-policy button of a data folder whose services.json names no address: a deployment "
         "setting that a fresh folder lacks, and the error says which file to fix"},
    };
    return kAllowed;
}

namespace {

bool Allowed(std::string_view line) {
    for (const AllowedError& a : MonkeyAllowedErrors())
        if (line.find(a.part) != std::string_view::npos) return true;
    return false;
}

// The first body whose position, angle or velocity is not a finite number, by name.
std::optional<std::string> NonFiniteBody(Engine& engine) {
    Physics2D* physics = engine.GetSystem<Physics2D>();
    if (!physics) return std::nullopt;
    for (b2Body* b = physics->world().GetBodyList(); b; b = b->GetNext()) {
        const b2Vec2 p = b->GetPosition(), v = b->GetLinearVelocity();
        // The angle and spin are tested too but are not printed, so a report may show finite
        // numbers for a body caught by one of those.
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(v.x) && std::isfinite(v.y) &&
            std::isfinite(b->GetAngle()) && std::isfinite(b->GetAngularVelocity()))
            continue;
        // Relies on a body's user data being either its Rigidbody2D or zero; another kind of
        // pointer there would be misread.
        const auto* rb = reinterpret_cast<const Rigidbody2D*>(b->GetUserData().pointer);
        const std::string name = rb ? "'" + rb->gameObject().name + "'" : "a body with no component";
        return name + " at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") moving (" +
               std::to_string(v.x) + ", " + std::to_string(v.y) + ")";
    }
    return std::nullopt;
}

}  // namespace

MonkeyResult PlayMonkey(const SceneRegistrar& registrar, const std::string& sceneName, std::uint64_t seed,
                        const MonkeyLimits& limits) {
    MonkeyResult out;
    out.level = sceneName;
    out.seed = seed;
    out.seconds = limits.seconds;
    int errorsSeen = 0;
    // Lives outside the try block so that it outlasts the guard, which detaches it as the input
    // source.
    ScriptedInput input;
    try {
        // Declared before the engine and so destroyed after it: the folder object lasts as long as
        // the engine that works in it.
        ScratchFolder data("knot-monkey");
        const int sink = Log::AddSink([&](LogLevel level, std::string_view line) {
            if (level != LogLevel::Error || Allowed(line)) return;
            // Counts past the stored texts; the loop below reads this number to stop the play.
            ++errorsSeen;
            if (out.errors.size() < kErrorsKept) out.errors.emplace_back(line);
        });
        // The log sink and the input source are global, while the sink's lambda and the source
        // refer to this call's locals. The destructor detaches both on each way out, exceptions
        // included. Being declared before the engine, it runs after the engine is gone.
        struct SinkGuard {
            int id;
            ~SinkGuard() {
                Log::RemoveSink(id);
                Input::SetSource(nullptr);
            }
        } guard{sink};
        // The one seed goes to the engine here and to the MonkeyPlayer below; repeating a play
        // needs both to match.
        Engine engine(
            EngineOptions{.dataDir = data.path(), .headless = true, .seed = seed, .logToFile = false});
        if (limits.services) ConnectDesktopServices(engine);
        GameOptions options;
        options.level = GameManager::TagOf(sceneName);
        options.tap = true;
        registrar(engine, options);
        // Set before the first scene loads, so the launch frames already read the scripted input.
        Input::SetSource(&input);
        SceneManager& sm = engine.sceneManager();
        // A negative index means that no scene has that name; the first registered scene starts
        // instead.
        if (sm.GetBuildIndexByName("MainScene") >= 0)
            sm.LoadScene("MainScene");
        else
            sm.LoadScene(0);

        MonkeyPlayer monkey(seed);
        // Thirty seconds make 1800 frames. Rounding, not truncation, keeps a product just under a
        // whole number from losing a frame.
        const int budget = static_cast<int>(std::lround(limits.seconds * 60));
        const int stuckFrames = static_cast<int>(std::lround(limits.stuckSeconds * 60));
        int played = -1;  // frames since the level first loaded; -1 before
        Ref<LevelManager> seenLevel;
        std::optional<GameStates> lastState;
        const UIPage* lastTop = nullptr;
        std::size_t lastShown = 0;
        int quietSince = 0;  // the frame of the last verdict, reset, level start or page change
        int outside = 0;     // frames in a row away from the level (in the menus, say)
        while (played < budget) {
            MonkeyFrame f;
            // During the launch the frames are empty and the player's generator stays untouched,
            // so a slower launch does not shift the gestures that follow.
            if (played >= 0) f = monkey.Next();
            if (f.backgroundSeconds) {
                // The time away passes between the pause and the resume, outside RunFrame, so it
                // uses up none of the played frames.
                engine.SetApplicationPaused(true);
                engine.AdvanceRealtime(*f.backgroundSeconds);
                engine.SetApplicationPaused(false);
            }
            for (const InputEvent& e : f.events)
                input.Queue(e);
            if (limits.onFrame) limits.onFrame(f);
            engine.RunFrame(kFrame);
            ++out.frames;
            if (played >= 0) ++played;

            LevelManager* lm = LevelManager::Instance.get();
            // Both parts matter: the name tells which level is current, and the manager shows that
            // a level is there.
            const bool ours = lm && GameManager::currentLevelSceneName == sceneName;
            if (played < 0) {
                if (ours) {
                    // The frame in which the level appears is frame 0, so the budget counts the
                    // full frames after it. Control goes on to the checks below, which count this
                    // first load as a level start.
                    played = 0;
                } else if (out.frames >= limits.loadFrames) {
                    out.problems.push_back("the level did not load in " + std::to_string(limits.loadFrames) +
                                           " frames");
                    break;
                }
            }
            // Runs in the launch frames too, and before the error check: if a frame has both
            // faults, the report names the body.
            if (auto bad = NonFiniteBody(engine)) {
                out.problems.push_back("frame " + std::to_string(out.frames) +
                                       ": a body is not finite: " + *bad);
                break;
            }
            if (errorsSeen > 0) {
                // The texts themselves are in out.errors.
                out.problems.push_back("frame " + std::to_string(out.frames) + ": an error was logged");
                break;
            }
            if (played < 0) continue;
            // A player who left the level comes back to it after a look round the menus.
            outside = ours || engine.suspended() ? 0 : outside + 1;
            // After 240 frames in a row away, the level is loaded again, but not while the game is
            // unloading or some level is still up. `outside` keeps rising meanwhile, so the return
            // follows as soon as both are over.
            if (GameManager* gm = GameManager::Instance.get();
                gm && outside >= kMenuFrames && !gm->unloading && !LevelManager::Instance) {
                gm->LoadLevel(GameManager::TagOf(sceneName));
                ++out.returns;
                outside = 0;
            }

            // What counts as the game answering: a verdict, a level (re)started, a page shown.
            GameManager* gm = GameManager::Instance.get();
            const std::optional<GameStates> state = gm ? std::optional(gm->GameState()) : std::nullopt;
            const UIPage* top = UIPage::TopPage();
            bool answered = false;
            // Works on the change of state, so a win screen that stays for 100 frames is one win.
            // Without a GameManager the state is empty, which counts as a state of its own.
            if (state != lastState) {
                if (state == GameStates::Win) ++out.wins;
                if (state == GameStates::Lose) ++out.losses;
                lastState = state;
                answered = true;
            }
            // A level replaced by a new LevelManager counts as a start. One that merely went away
            // is an answer but not a start.
            if (lm != seenLevel.get()) {
                seenLevel = lm;
                if (lm) ++out.levelStarts;
                answered = true;
            }
            // The count is compared as well as the top page, so a change lower in the list is
            // noticed while the same page stays on top.
            if (top != lastTop || UIPage::LastShowenPages.size() != lastShown) {
                lastTop = top;
                lastShown = UIPage::LastShowenPages.size();
                answered = true;
            }
            if (answered) quietSince = out.frames;
            const RopeManager* rm = lm ? lm->CurrentRopeManager.get() : nullptr;
            // Having no ropes left is a wait for a verdict only while the game is playing and the
            // level runs in normal time; other states are not held against it.
            const bool spent = lm && rm && rm->RopeCount <= 0 && state == GameStates::Playing &&
                               lm->LevelState() == LevelStates::PlayingNormalTime;
            // A lost level must start again by itself; waiting for that counts too.
            const bool lost = lm && state == GameStates::Lose;
            // A frame that is not waiting, that brought an answer or that is suspended restarts
            // the count, so the stretch must be unbroken. With the limit at 1200 frames and the
            // last answer at frame 1000, the play fails at frame 2200.
            if (!(spent || lost) || answered || engine.suspended()) {
                quietSince = out.frames;
            } else if (out.frames - quietSince >= stuckFrames) {
                // `lm` is not null here, since both `spent` and `lost` require it. The scene is
                // read from it because the player may have wandered into a level other than the
                // one asked for.
                const std::string scene = lm->gameObject().scene() ? lm->gameObject().scene()->name() : "?";
                out.problems.push_back(
                    "stuck in '" + scene +
                    "': " + (lost ? "lost, and not started again" : "its ropes spent, no verdict") +
                    ", no reset or page change for " + Seconds(limits.stuckSeconds) + " (frame " +
                    std::to_string(out.frames) + ")");
                break;
            }
        }
        // Reached when the loop ends by itself; after an exception the gestures stay empty, while
        // the counts written straight into `out` are kept.
        out.gestures = monkey.gestures();
    } catch (const std::exception& e) {
        out.problems.push_back(std::string("the play stopped: ") + e.what());
    }
    // The verdict comes from the problems alone, so a new check fails the play by adding a line
    // there.
    out.passed = out.problems.empty();
    return out;
}

// The ordered type keeps the keys as written here. Empty problem and error lists are left out, and
// FromJson reads a missing list as empty.
nlohmann::ordered_json MonkeyResult::ToJson() const {
    nlohmann::ordered_json j;
    j["level"] = level;
    j["seed"] = seed;
    j["seconds"] = seconds;
    j["passed"] = passed;
    j["frames"] = frames;
    j["wins"] = wins;
    j["losses"] = losses;
    j["levelStarts"] = levelStarts;
    j["returns"] = returns;
    j["gestures"] = gestures;
    if (!problems.empty()) j["problems"] = problems;
    if (!errors.empty()) j["errors"] = errors;
    return j;
}

// Needs an object with a text "level"; other missing fields take defaults, and `passed` defaults
// to false so that an incomplete record does not count as a pass. A field of the wrong type makes
// the library throw, which gives nothing instead of a half-read result.
std::optional<MonkeyResult> MonkeyResult::FromJson(const nlohmann::json& j) {
    if (!j.is_object() || !j.contains("level") || !j["level"].is_string()) return std::nullopt;
    try {
        MonkeyResult r;
        r.level = j["level"].get<std::string>();
        r.seed = j.value("seed", std::uint64_t{0});
        r.seconds = j.value("seconds", 0.0);
        r.passed = j.value("passed", false);
        r.frames = j.value("frames", 0);
        r.wins = j.value("wins", 0);
        r.losses = j.value("losses", 0);
        r.levelStarts = j.value("levelStarts", 0);
        r.returns = j.value("returns", 0);
        r.gestures = j.value("gestures", std::map<std::string, int>{});
        r.problems = j.value("problems", std::vector<std::string>{});
        r.errors = j.value("errors", std::vector<std::string>{});
        return r;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace knot
