/*
 * Runs the frame loop and the life cycle of objects and components. A frame advances the clocks,
 * processes pending scenes, then runs waiting Starts, fixed steps, Update, sequences, LateUpdate
 * and rendering, and last purges what was destroyed before the systems end their frame. Started
 * components sit in one list per frame hook; removal leaves a null slot so that a walk in progress
 * keeps its indices, and CompactLists closes the gaps later. Activation changes go through
 * RefreshActivation, whose flags on the component remember which hooks have run. Destruction
 * either waits in a queue for the purge or happens at once through DestroyNow.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Screen.h"

namespace knot {
namespace {

// More steps than this in one frame means the step length is far below the
// game time per frame; the fixed clock then skips ahead rather than stall.
constexpr int kMaxFixedStepsPerFrame = 100;

// Built on first use, so a StaticReset constructed during static initialisation finds the list
// ready, whatever order the source files are initialised in.
std::vector<StaticReset::Fn>& ResetFns() {
    static std::vector<StaticReset::Fn> fns;
    return fns;
}

}  // namespace

StaticReset::StaticReset(Fn fn) {
    ResetFns().push_back(fn);
}
void StaticReset::RunAll() {
    for (Fn fn : ResetFns())
        fn();
}

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
    // Thrown before current_ changes, and a constructor that throws runs no destructor, so the
    // first engine stays current.
    if (current_) throw std::logic_error("only one Engine may exist at a time");
    current_ = this;
    Time::Reset();
    Screen::Reset();
    Input::Reset();
    LayerMask::ResetNames();
    Random::InitState(options_.seed ? *options_.seed : std::random_device{}());
    Application::Configure({options_.dataDir, options_.dev, options_.headless});
    if (!options_.dataDir.empty()) {
        if (options_.logToFile) Log::OpenFile(options_.dataDir / "log.txt");
        Prefs::Open(options_.dataDir / "prefs.json");
    } else {
        Prefs::OpenInMemory();
    }
    // Comes last, so the reset functions find the clock, the random state and the prefs already
    // set up.
    StaticReset::RunAll();
}

Engine::~Engine() {
    // The order matters from here on. The flag makes SetSuspended ignore calls from systems being
    // destroyed, scenes unload while the systems their hooks may use still exist, and current_ is
    // cleared last because hooks and destructors may still call Current().
    shuttingDown_ = true;
    scenes_.pending_.clear();
    scenes_.UnloadAll();
    scheduler_.Clear();
    systems_.clear();
    Input::Reset();
    if (!options_.dataDir.empty() && options_.logToFile) Log::CloseFile();
    current_ = nullptr;
}

Engine& Engine::Current() {
    if (!current_) throw std::logic_error("no Engine is running");
    return *current_;
}

void Engine::ReportHookError(Component* component, const char* hook, const char* what) {
    if (component)
        Log::Error(hook, " of ", component->typeName(), " on '", component->name(), "' threw: ", what);
    else
        Log::Error(hook, " threw: ", what);
}

Engine::ConstructionScope::ConstructionScope() {
    ++Engine::Current().constructionDepth_;
}
Engine::ConstructionScope::~ConstructionScope() {
    Engine& e = Engine::Current();
    // Scopes nest, and only the outermost one flushes. The depth is 0 by then, so
    // RefreshActivation acts instead of queueing again.
    if (--e.constructionDepth_ == 0) e.FlushActivations();
}

void Engine::FlushActivations() {
    // Awake of one component may build more objects; those join the queue.
    for (std::size_t i = 0; i < pendingActivation_.size(); ++i) {
        // An Awake that opens a scope of its own can grow or clear this queue during the walk, so
        // the entry is copied and the size is read again on each turn.
        Ref<Component> ref = pendingActivation_[i];
        if (Component* c = ref.get()) RefreshActivation(c);
    }
    pendingActivation_.clear();
}

// Brings the hooks in line with the component's state: Awake once, at the first activation, then
// OnEnable or OnDisable when the wanted state differs from enableHookCalled_. Outside a
// construction scope, a call with nothing changed runs no hook.
void Engine::RefreshActivation(Component* c) {
    if (constructionDepth_ > 0) {
        pendingActivation_.push_back(c);
        return;
    }
    if (c->destroyHooksRun_) return;
    GameObject& go = *c->gameObject_;
    if (go.activeInHierarchy_ && !c->awoken_) {
        // Set before the hook runs, so a refresh from inside Awake does not call Awake again. A
        // disabled component on an active object gets its Awake too, but no OnEnable.
        c->awoken_ = true;
        c->activeAndEnabled_ = c->enabled_;
        pendingStart_.push_back(c);
        Guard(c, "Awake", [c] { c->Awake(); });
        if (c->destroyHooksRun_) return;
    }
    if (!c->awoken_) {
        c->activeAndEnabled_ = false;
        return;
    }
    bool want = go.activeInHierarchy_ && c->enabled_;
    // Updated before the hooks because they depend on it: AudioSource::Play, called from OnEnable,
    // does nothing while it is false, and an OnDisable cannot start a new sequence.
    c->activeAndEnabled_ = want;
    if (want && !c->enableHookCalled_) {
        c->enableHookCalled_ = true;
        Guard(c, "OnEnable", [c] { c->OnEnable(); });
    } else if (!want && c->enableHookCalled_) {
        c->enableHookCalled_ = false;
        c->StopAllSequences();
        Guard(c, "OnDisable", [c] { c->OnDisable(); });
    }
}

void Engine::RunFrames(int count, double realDeltaTime) {
    for (int i = 0; i < count && !quitRequested_; ++i)
        RunFrame(realDeltaTime);
}

void Engine::AdvanceRealtime(double seconds) {
    // Only the real-time clock moves; game time, unscaled time and the frame count stay where they
    // are.
    if (seconds > 0) Time::realtimeSinceStartup += seconds;
}

void Engine::SetApplicationPaused(bool paused) {
    for (GameObject* go : scenes_.AllGameObjects())
        for (std::size_t i = 0; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            // Being awoken is enough: a disabled or inactive component is told as well.
            if (c->hooks_ & kHookApplicationPause && c->awoken_)
                Guard(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
        }
    for (auto& s : systems_)
        s->ApplicationPaused(paused);
}

void Engine::SetSuspended(bool suspended) {
    // A system going away at shutdown may close what covered the game (an
    // advert); the systems are being destroyed, so none is told.
    if (suspended == suspended_ || shuttingDown_) return;
    suspended_ = suspended;
    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->Suspended(suspended);
}

void Engine::RunFrame(double realDt) {
    const double cpuStart = profiling_ ? FrameProfile::ThreadSeconds() : 0;
    frameTimes_ = {};
    realDt = std::max(0.0, realDt);
    // A suspended frame moves real time only. The engine dispatches no component hooks, physics
    // steps or sequences, but systems still begin, render and end. unscaledDeltaTime keeps the
    // real step because offline audio uses it to write silence of the right length into a
    // recording.
    if (suspended_) {
        ++suspendedFrames_;
        Time::realtimeSinceStartup += realDt;
        Time::unscaledDeltaTime = realDt;
        Time::deltaTime = 0;
        Input::BeginFrame();
        // A system may end the suspension here (the advert closes); the rest
        // of this frame stays a suspended one all the same.
        ForEachSystem([](EngineSystem& s) { s.BeginFrame(); });
        ForEachSystem([](EngineSystem& s) { s.Render(); });
        ForEachSystem([](EngineSystem& s) { s.EndFrame(); });
        return;
    }
    ++frames_;
    ++Time::frameCount;
    Time::unscaledDeltaTime = realDt;
    Time::unscaledTime += realDt;
    Time::realtimeSinceStartup += realDt;
    if (Time::timeScale < 0) {
        Log::Error("time scale ", Time::timeScale, " is negative; using 0");
        Time::timeScale = 0;
    }
    // The cap applies after scaling: with a maximum of 0.1, a stall of 2 s at scale 1 moves the
    // game on by 0.1 s.
    Time::deltaTime = std::min(realDt * Time::timeScale, Time::maximumDeltaTime);
    Time::time += Time::deltaTime;
    // Each fixed step overwrites Time::time and Time::deltaTime with its own values; these copies
    // restore the frame's before Update.
    const double frameTime = Time::time;
    const double frameDelta = Time::deltaTime;

    scenes_.ProcessPending();
    Input::BeginFrame();
    ForEachSystem([](EngineSystem& s) { s.BeginFrame(); });

    // Components from scenes just processed start here in time for this frame's fixed steps. The
    // second call, after the steps, picks up those that a Start created.
    RunPendingStarts();
    RunFixedSteps(frameTime);
    Time::time = frameTime;
    Time::deltaTime = frameDelta;

    RunPendingStarts();
    Dispatch(kUpdate);
    scheduler_.Run(SequenceScheduler::Stage::AfterUpdate);
    Dispatch(kLate);
    ForEachSystem([](EngineSystem& s) { s.Render(); });
    scheduler_.Run(SequenceScheduler::Stage::EndOfFrame);

    // Objects destroyed during the frame last until here, past rendering and the end-of-frame
    // sequences. The systems end their frame afterwards, so audio no longer syncs a source that
    // went with its object.
    PurgeDestroyed();
    scheduler_.Compact();
    CompactLists();
    ForEachSystem([](EngineSystem& s) { s.EndFrame(); });

    // The first second is start-up (loading, first uploads), not play.
    if (profiling_ && Time::unscaledTime > 1.0) {
        frameTimes_.frame = FrameProfile::ThreadSeconds() - cpuStart;
        // Update gets what the other two leave: a frame of 10 ms with 2 ms of draw list and 3 ms
        // of backend counts 5 ms.
        frameTimes_.update = std::max(0.0, frameTimes_.frame - frameTimes_.drawList - frameTimes_.backend);
        frameProfile_.Add(frameTimes_);
    }
}

void Engine::RestartFixedClock(double owed) {
    // Inside a step the step's own time stands; the frame's time is Time::time otherwise.
    if (Time::inFixedTimeStep) return;
    // Puts the fixed clock `owed` seconds behind game time, so that much is still to be stepped:
    // at time 5 with 0.02 owed it goes to 4.98, and one step of 0.02 is due. A negative amount
    // counts as 0.
    fixedTime_ = Time::fixedTime = Time::time - std::max(0.0, owed);
}

// Steps the fixed clock up to the frame's time and carries the rest over. With a step of 0.02, the
// clock at 1.00 and the frame at 1.05, steps run at 1.02 and 1.04, and 0.01 waits for the next
// frame.
void Engine::RunFixedSteps(double frameTime) {
    int steps = 0;
    for (;;) {
        // Read again for each step, since a hook may change the step length or stop the clock.
        const double dt = Time::fixedDeltaTime;
        // A stopped clock runs no step, not even one still owed from before it
        // stopped (a Start that freezes time comes after the frame's advance).
        // A tiny tolerance keeps rounding from pushing a due step into the next frame.
        if (dt <= 0 || Time::timeScale == 0 || fixedTime_ + dt > frameTime + dt * 1e-6) break;
        if (steps == kMaxFixedStepsPerFrame) {
            if (!warnedStepCap_) {
                Log::Warning("more than ", kMaxFixedStepsPerFrame, " physics steps due in one frame (step ",
                             dt, " s); the fixed clock skips ahead");
                warnedStepCap_ = true;
            }
            // The steps still owed are dropped; carried over, they would add to the next frame's
            // load.
            fixedTime_ = frameTime;
            break;
        }
        ++steps;
        fixedTime_ += dt;
        ++physicsSteps_;
        Time::inFixedTimeStep = true;
        Time::time = Time::fixedTime = fixedTime_;
        Time::deltaTime = dt;
        Dispatch(kFixed);
        ForEachSystem([dt](EngineSystem& s) { s.FixedStep(dt); });
        scheduler_.Run(SequenceScheduler::Stage::FixedStep);
        Time::inFixedTimeStep = false;
        // Components created in this step get their Start before the next step's FixedUpdate.
        RunPendingStarts();
    }
    Time::fixedTime = fixedTime_;
}

void Engine::RunPendingStarts() {
    if (pendingStart_.empty()) return;
    // Start may create components; they are picked up by the next call.
    std::vector<Component*> batch;
    batch.swap(pendingStart_);
    std::vector<Component*> later;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        Component* c = batch[i];
        // Unregister nulls the slot of a component destroyed while it waited.
        if (!c) continue;
        if (!c->activeAndEnabled_) {
            // Awoken but disabled or inactive: it waits, over many frames if need be, until a call
            // finds it active.
            later.push_back(c);
            continue;
        }
        c->started_ = true;
        // Registered before Start runs, so a Start that destroys its component unregisters it cleanly.
        for (int list = 0; list < 3; ++list) {
            std::uint32_t bit = list == kFixed    ? kHookFixedUpdate
                                : list == kUpdate ? kHookUpdate
                                                  : kHookLateUpdate;
            if (c->hooks_ & bit) {
                c->listIndex_[list] = static_cast<int>(lists_[list].size());
                lists_[list].push_back(c);
            }
        }
        // Start may DestroyImmediate a component later in this batch: that clears its slot here.
        startBatch_ = &batch;
        Guard(c, "Start", [c] { c->Start(); });
        startBatch_ = nullptr;
    }
    // Components still waiting keep their place ahead of those queued while this batch ran.
    later.insert(later.end(), pendingStart_.begin(), pendingStart_.end());
    pendingStart_ = std::move(later);
}

void Engine::Dispatch(List list) {
    auto& components = lists_[list];
    // Components registered during the walk start next time; destroyed ones leave a null slot.
    const std::size_t count = components.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components[i];
        // A disabled component keeps its slot and is passed over, so enabling it again needs no
        // new registration.
        if (!c || !c->activeAndEnabled_) continue;
        switch (list) {
            case kFixed:
                Guard(c, "FixedUpdate", [c] { c->FixedUpdate(); });
                break;
            case kUpdate:
                Guard(c, "Update", [c] { c->Update(); });
                break;
            case kLate:
                Guard(c, "LateUpdate", [c] { c->LateUpdate(); });
                break;
        }
    }
}

void Engine::ScheduleDestroy(GameObject* object) {
    // Repeated requests queue the object once. It stays whole and active until PurgeDestroyed
    // takes it.
    if (object->pendingDestroy_) return;
    object->pendingDestroy_ = true;
    destroyObjects_.push_back(object);
}

void Engine::ScheduleDestroy(Component* component) {
    if (component->pendingDestroy_) return;
    component->pendingDestroy_ = true;
    destroyComponents_.push_back(component);
}

void Engine::Unregister(Component* c) {
    scheduler_.StopAll(*c);
    for (int list = 0; list < 3; ++list) {
        int index = c->listIndex_[list];
        if (index >= 0) {
            // Nulled rather than erased: a Dispatch may be walking this list, and the components
            // behind it store their own index.
            lists_[list][index] = nullptr;
            c->listIndex_[list] = -1;
            listsDirty_ = true;
        }
    }
    // A started component has already left the Start queue, so only the others need the search.
    if (!c->started_) {
        std::replace(pendingStart_.begin(), pendingStart_.end(), c, static_cast<Component*>(nullptr));
        if (startBatch_)
            std::replace(startBatch_->begin(), startBatch_->end(), c, static_cast<Component*>(nullptr));
    }
}

// Runs OnDisable across the whole subtree before the first OnDestroy, so in a round no OnDisable
// meets a sibling whose OnDestroy has run. It marks the objects doomed but frees nothing; that is
// the caller's part.
void Engine::RunDestroyHooks(GameObject* root) {
    // Hooks may add children to a dying object; keep walking until nothing new turns up.
    for (int round = 0; round < 8; ++round) {
        // Grows while it is walked, which lists parents ahead of their children.
        std::vector<GameObject*> subtree{root};
        for (std::size_t i = 0; i < subtree.size(); ++i)
            for (Transform* t : subtree[i]->transform_.children())
                subtree.push_back(&t->gameObject());
        bool ranAny = false;
        for (GameObject* go : subtree)
            for (std::size_t i = 0; i < go->components_.size(); ++i) {
                Component* c = go->components_[i].get();
                if (c->destroyHooksRun_ || !c->enableHookCalled_) continue;
                c->enableHookCalled_ = false;
                c->activeAndEnabled_ = false;
                c->StopAllSequences();
                Guard(c, "OnDisable", [c] { c->OnDisable(); });
                ranAny = true;
            }
        for (GameObject* go : subtree)
            for (std::size_t i = 0; i < go->components_.size(); ++i) {
                Component* c = go->components_[i].get();
                if (c->destroyHooksRun_) continue;
                c->destroyHooksRun_ = true;
                c->activeAndEnabled_ = false;
                // A component that never awoke gets no OnDestroy, but is still unregistered.
                if (c->awoken_) {
                    Guard(c, "OnDestroy", [c] { c->OnDestroy(); });
                    ranAny = true;
                }
                Unregister(c);
            }
        for (GameObject* go : subtree)
            go->doomed_ = true;
        // A round that ran no hook cannot have added anything. The limit of 8 stops hooks that add
        // something every time.
        if (!ranAny) break;
    }
}

void Engine::Doom(GameObject* object) {
    RunDestroyHooks(object);
    // The parent survives, so its child list must lose this pointer before the sweep frees the
    // object.
    if (Transform* p = object->transform_.parent()) std::erase(p->children_, &object->transform_);
    object->transform_.parent_ = nullptr;
}

void Engine::SweepDoomed(Scene& scene) {
    std::erase_if(scene.objects_, [](const std::unique_ptr<GameObject>& go) { return go->doomed_; });
}

void Engine::DestroyNow(GameObject* object) {
    if (!object || object->doomed_) return;
    Doom(object);
    SweepDoomed(*object->scene_);
}

void Engine::DestroyNow(Component* c) {
    if (!c || c->destroyHooksRun_) return;
    if (c->enableHookCalled_) {
        c->enableHookCalled_ = false;
        c->activeAndEnabled_ = false;
        c->StopAllSequences();
        Guard(c, "OnDisable", [c] { c->OnDisable(); });
    }
    // Set before OnDestroy, so a hook that destroys its own component again returns at the top
    // instead of freeing it in mid-call.
    c->destroyHooksRun_ = true;
    c->activeAndEnabled_ = false;
    if (c->awoken_) Guard(c, "OnDestroy", [c] { c->OnDestroy(); });
    Unregister(c);
    auto& owned = c->gameObject_->components_;
    std::erase_if(owned, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
}

void Engine::DeleteObjects(Scene& scene) {
    for (int round = 0; round < 8; ++round) {
        bool any = false;
        // The roots are fetched anew each round, as a hook may have created more.
        for (GameObject* root : scene.GetRootGameObjects()) {
            RunDestroyHooks(root);
            any = true;
        }
        if (!any) break;
    }
    // Whatever a hook still managed to add is unhooked without ceremony.
    for (auto& go : scene.objects_)
        for (auto& c : go->components_)
            if (!c->destroyHooksRun_) {
                c->destroyHooksRun_ = true;
                // Clears the raw pointers in the hook lists before the objects are freed below.
                Unregister(c.get());
            }
    scene.objects_.clear();
}

void Engine::PurgeDestroyed() {
    for (int round = 0; round < 16 && (!destroyObjects_.empty() || !destroyComponents_.empty()); ++round) {
        // Both queues are emptied first because the hooks may schedule more. Those requests go to
        // the next round, and whatever is left after 16 rounds waits for the next frame.
        auto components = std::move(destroyComponents_);
        // A moved-from vector has no guaranteed content, so it is cleared explicitly.
        destroyComponents_.clear();
        auto objects = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (auto& ref : components)
            if (Component* c = ref.get()) DestroyNow(c);
        std::vector<Scene*> touched;
        for (auto& ref : objects) {
            GameObject* go = ref.get();
            // Already doomed when an ancestor earlier in the queue took its subtree along; the
            // object is still allocated, as the sweep comes later.
            if (!go || go->doomed_) continue;
            Doom(go);
            if (std::find(touched.begin(), touched.end(), go->scene_) == touched.end())
                touched.push_back(go->scene_);
        }
        // One sweep per scene, however many of its objects went this frame.
        for (Scene* scene : touched)
            SweepDoomed(*scene);
    }
}

// Closes the gaps in place, keeping the order and correcting the stored indices: A, null, B
// becomes A, B, and B's index drops from 2 to 1. It must not run during a Dispatch, whose walk
// counts on fixed positions.
void Engine::CompactLists() {
    if (!listsDirty_) return;
    listsDirty_ = false;
    for (int list = 0; list < 3; ++list) {
        auto& v = lists_[list];
        std::size_t out = 0;
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!v[i]) continue;
            v[i]->listIndex_[list] = static_cast<int>(out);
            v[out++] = v[i];
        }
        v.resize(out);
    }
}

}  // namespace knot
