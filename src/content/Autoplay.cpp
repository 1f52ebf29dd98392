#include "content/Autoplay.h"

#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gui/EventSystem.h"
#include "engine/gui/Graphic.h"
#include "engine/gui/Selectable.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "flow/LevelManager.h"
#include "flow/scripts/LevelScript.h"
#include "rope/Connectable.h"
#include "rope/RopeInput.h"
#include "rope/RopeManager.h"
#include "services/AppOpenAdManager.h"
#include "services/MaxMeditation.h"

namespace knot {
namespace {

bool Drawing(const Ref<LevelManager>& lm) {
    return lm && lm->LevelState() == LevelStates::PlayingSuperSlowTime;
}

// Longer than any introduction that hides the knobs (6 s of real time).
constexpr int kKnobWaitFrames = 10 * 60;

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

// Where a player would put a finger on the knob; none when it is off the screen.
std::optional<Vec2> ScreenPoint(const Connectable& con) {
    Camera* cam = Camera::main();
    if (!cam) return std::nullopt;
    Vec2 p = cam->WorldToScreenPoint(Vec3(con.position())).xy();
    if (p.x < 0 || p.y < 0 || p.x > static_cast<float>(Screen::width) ||
        p.y > static_cast<float>(Screen::height))
        return std::nullopt;
    return p;
}

// The interface element a press lands on, by the name a designer knows it by:
// the control it belongs to, else the topmost graphic.
std::string InterfaceName(Vec2 screen) {
    std::vector<Graphic*> over = EventSystem::RaycastAll(screen);
    if (over.empty()) return "";
    for (Transform* t = &over.front()->transform(); t; t = t->parent())
        if (t->gameObject().GetComponent<Selectable>()) return t->gameObject().name;
    return over.front()->gameObject().name;
}

// What kept a press on the knob from starting a rope, as a level designer would want it said.
std::string WhyNoStart(const Connectable& knob, Vec2 screen) {
    if (RopeInput::PointerOverUI()) {
        const std::string name = InterfaceName(screen);
        return "the interface covers it" + (name.empty() ? "" : " ('" + name + "')");
    }
    if (!knob.gameObject().activeInHierarchy()) return "the knob is hidden";
    if (knob.UsedUp) return "the knob already holds a rope";
    return "a press there finds no knob";
}

}  // namespace

std::optional<AutoplayMode> ParseAutoplayMode(std::string_view word) {
    if (word == "tips") return AutoplayMode::Tips;
    if (word == "idle") return AutoplayMode::Idle;
    return std::nullopt;
}

void Autoplay::StrokeInput::Poll(std::vector<InputEvent>& out) {
    if (next) {
        std::vector<InputEvent> theirs;
        next->Poll(theirs);
        for (const InputEvent& e : theirs) {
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
    Uninstall();
}

void Autoplay::Install() {
    if (Input::source() == &input_) return;
    input_.next = Input::source();
    Input::SetSource(&input_);
}

void Autoplay::Uninstall() {
    if (Input::source() == &input_) Input::SetSource(input_.next);
    input_.next = nullptr;
}

void Autoplay::Update() {
    LevelManager* current = LevelManager::Instance.get();
    if (!current || current == level.get()) return;
    if (current->LevelState() != LevelStates::PlayingSuperSlowTime) return;
    Begin(*current);
}

void Autoplay::Begin(LevelManager& lm) {
    StopAllSequences();
    if (input_.holding) Release(Input::mousePosition());
    level = &lm;
    ropesDrawn = 0;
    finished = false;
    problems.clear();
    const std::string scene = lm.gameObject().scene() ? lm.gameObject().scene()->name() : "?";
    if (mode == AutoplayMode::Idle) {
        Log::Info("autoplay: no ropes in '", scene, "'; normal time from here");
        lm.PlayingInNormalTime();
        finished = true;
        return;
    }
    Log::Info("autoplay: drawing the ", lm.TipRopes.size(), " tip ropes of '", scene, "'");
    StartSequence(drawTips(&lm));
}

void Autoplay::Problem(std::string line) {
    Log::Warning("autoplay: ", line);
    problems.push_back(std::move(line));
}

void Autoplay::Press(Vec2 screen) {
    Install();
    input_.script.PointerMove(screen);
    input_.script.PointerDown(screen);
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

Sequence Autoplay::drawTips(Ref<LevelManager> lm) {
    const std::vector<TipRopeInfo> tips = lm->TipRopes;
    if (tips.empty()) Problem("the level has no tip ropes");
    for (std::size_t i = 0; i < tips.size(); ++i) {
        Connectable* a = tips[i].StartCon.get();
        Connectable* b = tips[i].EndCon.get();
        const std::string what =
            "tip rope " + std::to_string(i + 1) + " (" + KnobName(a) + " to " + KnobName(b) + ")";
        if (!a || !b) {
            Problem(what + ": a knob is missing");
            continue;
        }
        Ref<Connectable> start = a, end = b;
        std::string why;
        bool made = false, wrong = false;
        for (int attempt = 0; attempt < triesPerRope && !made; ++attempt) {
            while (lm && AdvertCovers())
                co_await NextFrame{};
            // A knob a script took out of play for a while (an introduction)
            // is waited for, as a player would; one that stays out fails below.
            for (int waited = 0; waited < kKnobWaitFrames && lm && start && end &&
                                 !(KnobVisibility::IsShown(*start) && KnobVisibility::IsShown(*end));
                 ++waited)
                co_await NextFrame{};
            Ref<RopeManager> rm = lm ? lm->CurrentRopeManager : Ref<RopeManager>{};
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
            std::optional<Vec2> from = ScreenPoint(*start), to = ScreenPoint(*end);
            if (!from || !to) {
                why = "knob " + KnobName(from ? end.get() : start.get()) + " is off the screen";
                break;
            }
            const int before = rm->RopeCount;
            Press(*from);
            co_await NextFrame{};  // the press reached the rope manager in this frame
            const Ref<Connectable> picked = rm ? rm->startConnectable : Ref<Connectable>{};
            // Asked now, while the pointer is still where the press was.
            const std::string noStart = picked || !start ? "" : WhyNoStart(*start, *from);
            for (int k = 1; k <= dragFrames && start && end; ++k) {
                std::optional<Vec2> p = ScreenPoint(*start), q = ScreenPoint(*end);
                if (p && q)
                    Move(*p + (*q - *p) * (static_cast<float>(k) / static_cast<float>(dragFrames + 1)));
                co_await NextFrame{};
            }
            if (std::optional<Vec2> q = end ? ScreenPoint(*end) : std::nullopt) to = q;
            Release(*to);
            co_await NextFrame{};  // the release made the rope, or not, in this frame
            if (rm && rm->RopeCount < before) {
                // A rope was spent; if it is not the tip's, trying again would spend another.
                made = true;
                if (picked != start || !start || !end ||
                    start->connectedRope.get() != end->connectedRope.get()) {
                    wrong = true;
                    why = "the rope was made between other knobs (the press took knob " +
                          KnobName(picked.get()) + ")";
                }
                break;
            }
            why = picked ? "the release made no rope (no free knob with a clear path there)"
                         : "the press started no rope: " + (noStart.empty() ? "the knob is gone" : noStart);
            for (int k = 0; k < settleFrames && lm; ++k)
                co_await NextFrame{};
        }
        if (made && !wrong) {
            ++ropesDrawn;
            continue;
        }
        Problem(what + ": " + why);
        if (!Drawing(lm)) break;
    }
    if (input_.holding) Release(Input::mousePosition());
    finished = true;
}

void AddAutoplay(const GameOptions& options) {
    if (options.autoplay == AutoplayMode::None) return;
    auto* autoplay = GameObject::Create("Autoplay")->AddComponent<Autoplay>();
    autoplay->mode = options.autoplay;
}

}  // namespace knot
