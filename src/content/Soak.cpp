#include "content/Soak.h"

#include <box2d/box2d.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "content/Autoplay.h"
#include "content/Services.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gui/Button.h"
#include "engine/gui/EventSystem.h"
#include "engine/gui/Graphic.h"
#include "engine/gui/RectTransform.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/platform/Screen.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "services/AppOpenAdManager.h"
#include "services/MaxMeditation.h"
#include "ui/UILevelButton.h"
#include "ui/UILevelButtonManager.h"
#include "ui/UIMainMenuManager.h"
#include "ui/UIPage.h"

namespace knot {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kSecond = 60;  // frames

long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

bool AdvertCovers() {
    MaxMeditation* ads = MaxMeditation::Instance.get();
    return AppOpenAdManager::Instance().isShowingAd ||
           (ads && (ads->IsShowingInterstitialAd || ads->IsShowingRewardAd));
}

Vec2 CentreOf(const GameObject& go) {
    const RectTransform* rect = go.GetComponent<RectTransform>();
    if (!rect) return {-1, -1};
    Vec3 c[4];
    rect->GetWorldCorners(c);
    return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
}

bool OnScreen(Vec2 p) {
    return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(Screen::width) &&
           p.y < static_cast<float>(Screen::height);
}

// A tap at `screen` reaches this control: it is the first selectable up from the topmost graphic there.
bool Reaches(Vec2 screen, const Selectable& s) {
    if (!OnScreen(screen)) return false;
    const std::vector<Graphic*> over = EventSystem::RaycastAll(screen);
    if (over.empty()) return false;
    for (Transform* t = &over.front()->transform(); t; t = t->parent())
        if (const Selectable* found = t->gameObject().GetComponent<Selectable>()) return found == &s;
    return false;
}

bool IsLevelScene(const std::string& name) {
    return name.find('-') != std::string::npos && GameManager::NextTag(GameManager::TagOf(name)).has_value();
}

// The level button of `scene` in the list it belongs to, and the control a tap on it must reach.
struct LevelControl {
    const Selectable* control = nullptr;
    GameObject* object = nullptr;
};
LevelControl ControlOf(const std::string& scene) {
    UILevelButtonManager* lists = UILevelButtonManager::Instance.get();
    if (!lists) return {};
    const std::string tag = GameManager::TagOf(scene);
    const char16_t prefix = tag[0] == 'M' ? u'M' : 0;
    const int number = std::atoi(tag.c_str() + (prefix ? 1 : 0));
    UILevelButton* b = lists->FindButton(number, prefix);
    if (!b) return {};
    if (prefix) {
        // A mission's card holds its buy-or-play button beside the badge.
        for (Transform* t = &b->transform(); t; t = t->parent())
            for (Transform* c : t->children())
                if (c->gameObject().name == "Action")
                    if (const Selectable* s = c->gameObject().GetComponent<Selectable>())
                        return {s, &c->gameObject()};
        return {};
    }
    if (const Button* s = b->gameObject().GetComponentInChildren<Button>()) return {s, &s->gameObject()};
    return {};
}

}  // namespace

std::string Census::Counts() const {
    return std::to_string(objects) + " objects, " + std::to_string(bodies) + " bodies, " +
           std::to_string(joints) + " joints, " + std::to_string(emitters) + " emitters";
}

Census TakeCensus(Engine& engine, const Scene* leaving) {
    Census c;
    c.residentKb = ResidentKb();
    const struct mallinfo2 heap = mallinfo2();
    c.heapKb = static_cast<long>((heap.uordblks + heap.hblkhd) / 1024);
    for (const GameObject* go : engine.sceneManager().AllGameObjects()) {
        if (leaving && go->scene() == leaving) continue;
        c.objects += 1 + static_cast<long>(go->components().size());
        for (const auto& comp : go->components())
            if (dynamic_cast<const AudioSource*>(comp.get())) ++c.emitters;
    }
    if (Physics2D* physics = engine.GetSystem<Physics2D>()) {
        auto ours = [&](b2Body* b) {
            const auto* rb = reinterpret_cast<const Rigidbody2D*>(b->GetUserData().pointer);
            return leaving && rb && rb->gameObject().scene() == leaving;
        };
        for (b2Body* b = physics->world().GetBodyList(); b; b = b->GetNext())
            c.bodies += !ours(b);
        for (b2Joint* j = physics->world().GetJointList(); j; j = j->GetNext())
            c.joints += !ours(j->GetBodyA()) && !ours(j->GetBodyB());
    }
    if (AudioSystem* audio = engine.GetSystem<AudioSystem>()) c.voices = audio->playingVoices();
    return c;
}

Soak::Soak(const SceneRegistrar& registrar, const SoakOptions& options, const std::filesystem::path& dataDir)
    : random_(options.seed), options_(options) {
    sink_ = Log::AddSink([this](LogLevel level, std::string_view line) {
        if (level != LogLevel::Error) return;
        for (const AllowedError& a : MonkeyAllowedErrors())
            if (line.find(a.part) != std::string_view::npos) return;
        Problem("logged: " + std::string(line));
    });
    engine_ = std::make_unique<Engine>(
        EngineOptions{.dataDir = dataDir, .headless = true, .seed = options.seed, .logToFile = false});
    if (options.services) ConnectDesktopServices(*engine_);
    GameOptions game;
    game.tap = true;
    game.autoplay = AutoplayMode::Tips;  // the soak switches it per play
    registrar(*engine_, game);
    SceneManager& sm = engine_->sceneManager();
    for (int i = 0; i < sm.sceneCountInBuildSettings(); ++i) {
        std::string name = SceneManager::NameFromPath(sm.GetScenePathByBuildIndex(i));
        if (IsLevelScene(name)) levels_.push_back(std::move(name));
    }
    Input::SetSource(&input_);
    if (sm.GetBuildIndexByName("MainScene") >= 0)
        sm.LoadScene("MainScene");
    else
        sm.LoadScene(0);
}

Soak::~Soak() {
    Input::SetSource(nullptr);
    engine_.reset();
    Log::RemoveSink(sink_);
}

double Soak::Uniform() {
    return static_cast<double>(random_() >> 11) * 0x1.0p-53;
}

void Soak::Problem(std::string line) {
    Log::Warning("soak: ", line);
    ++problemCount_;
    if (problems_.size() < 50)
        problems_.push_back("frame " + std::to_string(frames_) + ": " + std::move(line));
}

void Soak::EndWarmup() {
    warm_ = true;
    firstWarm_.clear();
}

bool Soak::Tap(const std::string& name) {
    for (const Button* b : FindObjectsOfType<Button>()) {
        if (b->gameObject().name != name || !b->gameObject().activeInHierarchy() || !b->IsInteractable())
            continue;
        const Vec2 at = CentreOf(b->gameObject());
        if (!Reaches(at, *b)) continue;
        input_.PointerMove(at);
        input_.PointerDown(at);
        input_.NextFrame();
        input_.PointerUp(at);
        Wait(kSecond / 2);
        return true;
    }
    return false;
}

void Soak::Back() {
    input_.KeyDown(KeyCode::Escape);
    input_.NextFrame();
    input_.KeyUp(KeyCode::Escape);
    Wait(kSecond / 2);
}

void Soak::Frame() {
    const bool monkeying = monkey_ && frames_ < monkeyUntil_ && LevelManager::Instance;
    if (monkeying) {
        MonkeyFrame f = monkey_->Next();
        if (f.backgroundSeconds) {
            engine_->SetApplicationPaused(true);
            engine_->AdvanceRealtime(*f.backgroundSeconds);
            engine_->SetApplicationPaused(false);
        }
        for (const InputEvent& e : f.events)
            input_.Queue(e);
    } else if (monkey_) {
        // Whatever the monkey still held is let go where it is.
        input_.PointerUp(Input::mousePosition());
        for (const Touch& t : Input::touches())
            input_.TouchUp(t.fingerId, t.position);
        monkey_.reset();
    }
    engine_->RunFrame(kFrame);
    ++frames_;
    if (Physics2D* physics = engine_->GetSystem<Physics2D>(); physics && frames_ % 10 == 0)
        for (b2Body* b = physics->world().GetBodyList(); b; b = b->GetNext()) {
            const b2Vec2 p = b->GetPosition(), v = b->GetLinearVelocity();
            if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(v.x) && std::isfinite(v.y))
                continue;
            const auto* rb = reinterpret_cast<const Rigidbody2D*>(b->GetUserData().pointer);
            Problem("a body is not finite in '" + currentLevel_ + "': " + (rb ? rb->gameObject().name : "?"));
            break;
        }
    LevelManager* lm = LevelManager::Instance.get();
    const bool inLevel = lm && lm->gameObject().scene() &&
                         lm->gameObject().scene()->name() == GameManager::currentLevelSceneName;
    if (inLevel) {
        menuSince_ = -1;
        InLevel();
    } else {
        seenLevel_ = nullptr;
        if (frames_ >= busyUntil_ && !monkeying) InMenu();
    }
}

void Soak::InLevel() {
    LevelManager* lm = LevelManager::Instance.get();
    GameManager* gm = GameManager::Instance.get();
    if (!gm) return;
    const std::string scene = GameManager::currentLevelSceneName;
    if (lm != seenLevel_) {
        seenLevel_ = lm;
        currentLevel_ = scene;
        startTaken_ = false;
        lastState_.reset();
        levelSince_ = frames_;
        const int n = startsOf_[scene]++;
        // Lost first, then won; a level whose tips keep losing is left after a few tries.
        play_ = n == 0 ? (plays_++ % 2 == 0 ? Play::Idle : Play::Monkey) : Play::Tips;
        // The monkey's plays keep the autoplay to looking only: it lets go of any
        // stroke it still held, and draws nothing.
        if (Autoplay* ap = Autoplay::Instance.get())
            ap->mode = play_ == Play::Idle     ? AutoplayMode::Idle
                       : play_ == Play::Monkey ? AutoplayMode::Survey
                                               : AutoplayMode::Tips;
        // The census of a level start: the one before gone, this one's scene left
        // out, since what it holds hangs on the first steps of physics (a rope's
        // pieces are counted from the distance of its knobs, glue sticks in the
        // first step or the second); what is left must come back each time.
        ++levelStarts_;
        const Census c = TakeCensus(*engine_, lm->gameObject().scene());
        starts_.push_back({scene, frames_, c});
        if (starts_.size() > 256) starts_.pop_front();
        Log::Info("soak: '", scene, "' starts (",
                  play_ == Play::Idle     ? "idle"
                  : play_ == Play::Monkey ? "monkey"
                                          : "tips",
                  "): ", c.Counts());
        if (warm_) {
            auto [it, first] = firstWarm_.emplace(scene, c);
            if (!first && !c.SameCounts(it->second))
                Problem("'" + scene + "' started with " + c.Counts() +
                        "; at its first start after the warm-up " + it->second.Counts());
        }
    }
    if (!startTaken_ && lm->LevelState() != LevelStates::StartingScene && !lm->waitingForTap) {
        // The drawing phase: the monkey's turn begins.
        startTaken_ = true;
        if (play_ == Play::Monkey) {
            monkey_ =
                std::make_unique<MonkeyPlayer>(options_.seed * 1000003u + static_cast<std::uint64_t>(plays_));
            const double s = options_.monkeyMinSeconds +
                             Uniform() * (options_.monkeyMaxSeconds - options_.monkeyMinSeconds);
            monkeyUntil_ = frames_ + static_cast<std::int64_t>(s * kSecond);
        }
    }
    const int state = static_cast<int>(gm->GameState());
    if (!lastState_ || *lastState_ != state) {
        if (lastState_ && state == static_cast<int>(GameStates::Win)) ++wins_;
        if (lastState_ && state == static_cast<int>(GameStates::Lose)) ++losses_;
        if (lastState_) Log::Info("soak: '", scene, "' ", ToString(static_cast<GameStates>(state)));
        lastState_ = state;
        stateSince_ = frames_;
    }
    if (frames_ < busyUntil_ || (monkey_ && frames_ < monkeyUntil_) || AdvertCovers()) return;
    const auto index = std::find(levels_.begin(), levels_.end(), scene) - levels_.begin();
    if (state == static_cast<int>(GameStates::Win)) {
        next_ = static_cast<std::size_t>(index + 1) % std::max<std::size_t>(1, levels_.size());
        if (frames_ - stateSince_ < 3 * kSecond) return;
        // Out of a win: mostly the next level; now and then the menu or a retry.
        const int r = winExits_ % 7;
        const char* exit = r == 3 ? "Menu" : (r == 5 && startsOf_[scene] < 3) ? "Retry" : "Next";
        // A page the win brought up over itself (the skin shop's offer, the rating) is closed first.
        if (const UIPage* top = UIPage::TopPage();
            top && top->gameObject().name != "WinScreen" && frames_ - stateSince_ > 6 * kSecond) {
            Back();
            return;
        }
        if (Tap(exit) || Tap("Next") || Tap("Menu")) {
            ++winExits_;
            // Won: its next visit loses first again; a retry now is a tips play.
            startsOf_[scene] = std::string(exit) == "Retry" ? 1 : 0;
        } else if (frames_ - stateSince_ > 20 * kSecond) {
            const UIPage* top = UIPage::TopPage();
            Problem("the win page of '" + scene + "' offers no way on after 20 s (the top page is '" +
                    (top ? top->gameObject().name : "none") + "')");
            if (!Tap("Menu")) Back();
            stateSince_ = frames_;
        }
        return;
    }
    if (state == static_cast<int>(GameStates::Lose)) {
        // The game starts the level again by itself; a reset by hand when it does not.
        if (frames_ - stateSince_ > 20 * kSecond) {
            Problem("'" + scene + "' was not started again 20 s after it was lost");
            Tap("Reset");
            stateSince_ = frames_;
        }
        return;
    }
    if (play_ == Play::Monkey && startTaken_) {
        // The monkey had its go: start again, or leave for the menu and come back.
        next_ = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, index));
        startsOf_[scene] = std::max(startsOf_[scene], 1);
        if (plays_ % 3 == 0 ? Tap("Back") || Tap("Reset") : Tap("Reset") || Tap("Back")) return;
        // The first level shows neither button: the soak starts it again itself.
        if (!gm->unloading) gm->ResetLevel();
        Wait(2 * kSecond);
        return;
    }
    if (startsOf_[scene] > 4) {
        std::string why;
        if (const Autoplay* ap = Autoplay::Instance.get())
            for (const std::string& p : ap->problems)
                why += (why.empty() ? " (the last: " : "; ") + p;
        Problem("'" + scene + "' was not won by its tip ropes in 4 tries" + (why.empty() ? "" : why + ")"));
        next_ = static_cast<std::size_t>(index + 1) % std::max<std::size_t>(1, levels_.size());
        startsOf_[scene] = 0;
        // The series goes on past it: the soak opens the next level itself, as a win would have.
        if (next_ > 0 && next_ < levels_.size()) {
            const std::string tag = GameManager::TagOf(levels_[next_]);
            if (tag[0] != 'M') gm->unlock_Level(0, std::atoi(tag.c_str()), true);
        }
        if (!Tap("Back")) Back();
        return;
    }
    if (frames_ - levelSince_ > 120 * kSecond) {
        Problem("'" + scene + "' is stuck: no verdict after 120 s");
        levelSince_ = frames_;
        if (!Tap("Back")) Back();
    }
}

void Soak::InMenu() {
    UIMainMenuManager* menu = UIMainMenuManager::Instance.get();
    UILevelButtonManager* lists = UILevelButtonManager::Instance.get();
    if (!menu || !lists) return;
    if (menuSince_ < 0) menuSince_ = frames_;
    if (frames_ - menuSince_ > 60 * kSecond) {
        Problem("no level started from the menu for 60 s");
        menuSince_ = frames_;
    }
    const UIPage* top = UIPage::TopPage();
    const UIPage* home = menu->uiLevels.get();
    if (!home || !home->IsShowen()) return;  // loading, or a level on its way
    GameManager* gm = GameManager::Instance.get();
    std::string target = levels_.empty() ? "" : levels_[next_ % levels_.size()];
    if (gm && !target.empty() && target[0] != 'M' &&
        !gm->IsLevelUnlocked(std::atoi(GameManager::TagOf(target).c_str()), 0)) {
        // Not open yet (its way in lost, or missions are next): from the first level again.
        next_ = 0;
        target = levels_.front();
    }
    const bool mission = !target.empty() && target[0] == 'M';
    UIPage* list = mission ? lists->uiPageLevelsMission.get() : lists->uiPageLevels.get();
    if (top == list && list) {
        // In the list: scroll the target's button into reach and tap it.
        const LevelControl c = ControlOf(target);
        if (!c.control) {
            Problem("the level list has no button for '" + target + "'");
            next_ = (next_ + 1) % levels_.size();
            Back();
            return;
        }
        const Vec2 at = CentreOf(*c.object);
        if (Reaches(at, *c.control)) {
            input_.PointerMove(at);
            input_.PointerDown(at);
            input_.NextFrame();
            input_.PointerUp(at);
            Wait(2 * kSecond);
            return;
        }
        // A drag on the list: up when the button is below the middle, down when above.
        const Vec2 from{static_cast<float>(Screen::width) / 2, static_cast<float>(Screen::height) / 2};
        const float dy = at.y < from.y ? 250.0f : -250.0f;
        input_.PointerMove(from);
        input_.PointerDown(from);
        for (int k = 1; k <= 8; ++k) {
            input_.NextFrame();
            input_.PointerMove({from.x, from.y + dy * static_cast<float>(k) / 8});
        }
        input_.NextFrame();
        input_.PointerUp({from.x, from.y + dy});
        Wait(kSecond);
        if (frames_ - menuSince_ > 30 * kSecond) {
            // Out of reach however it scrolls (a mission not yet affordable): the next level.
            next_ = (next_ + 1) % levels_.size();
            menuSince_ = frames_;
            Back();
        }
        return;
    }
    if (top != home) {
        Log::Info("soak: closing '", top ? top->gameObject().name : "?", "'");
        // A page over the menu (the shop, the settings, a list not wanted now): look, then close it.
        Wait(kSecond);
        Back();
        return;
    }
    switch (menuVisits_++ % 6) {
        case 0:
            if (Tap("ShopButton")) return Wait(2 * kSecond);
            break;
        case 1:
            if (Tap("SettingsButton")) return Wait(2 * kSecond);
            break;
        case 2:
            if (Tap("MissionsButton")) return Wait(2 * kSecond);
            break;
        default:
            break;
    }
    // The play button opens the last open level: the target while the series goes on in order.
    if (!mission && menuVisits_ % 2 == 0 && gm &&
        gm->GetLastUnlockedLevelNum(0) == std::atoi(GameManager::TagOf(target).c_str()) && Tap("PlayButton"))
        return Wait(2 * kSecond);
    if (Tap(mission ? "MissionsButton" : "LevelsButton")) Wait(kSecond);
}

}  // namespace knot
