#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/FrameProfile.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SequenceScheduler.h"

namespace knot {

struct EngineOptions {
    std::filesystem::path dataDir;  // empty: tests and tools that touch no files
    bool headless = true;
    bool dev = false;  // "inside the engine's editor": developer keys and editor-only paths
    std::optional<std::uint64_t> seed;
    bool logToFile = true;  // log.txt in the data folder
};

// A subsystem plugged into the frame loop (physics, rendering, audio).
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    virtual void BeginFrame() {}
    // After every component's FixedUpdate; physics steps here and queues its contact hooks.
    virtual void FixedStep(double /*dt*/) {}
    virtual void Render() {}
    virtual void EndFrame() {}
    // The application went to the background (true) or came back (false).
    virtual void ApplicationPaused(bool /*paused*/) {}
    // Something covers the game (a full-screen advert): no game frames run
    // until it goes; audio holds its place in silence.
    virtual void Suspended(bool /*suspended*/) {}
};

// Owns the scenes and runs frames. One engine at a time; tests make many in
// turn, and each new one resets every run-long static.
class Engine {
  public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* TryCurrent() { return current_; }

    // One frame: scene loads → input → fixed steps (FixedUpdate, physics,
    // sequences waiting for a step) → Start → Update → sequences → LateUpdate
    // → render → end-of-frame sequences → deferred destroys.
    void RunFrame(double realDeltaTime);
    void RunFrames(int count, double realDeltaTime = 1.0 / 60.0);
    // Background time: real time runs on, frames do not.
    void AdvanceRealtime(double seconds);
    void SetApplicationPaused(bool paused);
    // While suspended, as a phone pauses an app under a full-screen advert,
    // a frame only reads input, ticks the systems (BeginFrame, Render,
    // EndFrame) and lets real time pass: no scene work, no hooks, no
    // sequences, and game and unscaled time stand still. Such frames are
    // counted apart, in suspendedFrames(), not in frames().
    void SetSuspended(bool suspended);
    bool suspended() const { return suspended_; }

    SceneManager& sceneManager() { return scenes_; }
    SequenceScheduler& scheduler() { return scheduler_; }
    const EngineOptions& options() const { return options_; }

    // Safe from inside a system's hook or a hook it dispatches (a contact
    // hook making the first sound adds the audio system mid-step).
    template <class T>
    T& AddSystem(std::unique_ptr<T> system) {
        T& ref = *system;
        systems_.push_back(std::move(system));
        return ref;
    }
    template <class T>
    T* GetSystem() const {
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    std::int64_t physicsSteps() const { return physicsSteps_; }
    // Sets what the fixed clock owes to `owed` seconds of game time, whatever
    // the time before left over: with a whole step owed, a step runs in this
    // frame. What starts its own play (a level) calls it as it loads, so that
    // its steps fall on the same frames however it was reached.
    void RestartFixedClock(double owed = 0);
    // CPU times of the frames after the run's first second (its start-up),
    // kept while profiling is on (a reading of the clock costs a little).
    void SetFrameProfiling(bool on) { profiling_ = on; }
    bool frameProfiling() const { return profiling_; }
    const FrameProfile& frameProfile() const { return frameProfile_; }
    // The frame being run: systems add the parts they time themselves.
    FrameTimes& frameTimes() { return frameTimes_; }
    std::int64_t frames() const { return frames_; }
    std::int64_t suspendedFrames() const { return suspendedFrames_; }
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Runs `fn` as a hook of `component`: an escaping exception is logged with
    // the object and component names.
    template <class F>
    static void Guard(Component* component, const char* hook, F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            ReportHookError(component, hook, e.what());
        } catch (...) {
            ReportHookError(component, hook, "unknown exception");
        }
    }
    static void ReportHookError(Component* component, const char* hook, const char* what);

    // While one is open, new components wait for their Awake and OnEnable
    // until the outermost scope closes: a builder sets the fields first, the
    // way a designer's values are in place before a scene object wakes.
    class ConstructionScope {
      public:
        ConstructionScope();
        ~ConstructionScope();
        ConstructionScope(const ConstructionScope&) = delete;
        ConstructionScope& operator=(const ConstructionScope&) = delete;
    };

    // Internal: the object model tells the engine what changed.
    void RefreshActivation(Component* component);
    void ScheduleDestroy(GameObject* object);
    void ScheduleDestroy(Component* component);
    void DestroyNow(GameObject* object);
    void DestroyNow(Component* component);

  private:
    friend class SceneManager;
    friend class GameObject;
    enum List { kFixed = 0, kUpdate = 1, kLate = 2 };

    // A system may be added while the systems run (physics joins at its first
    // body, audio at its first sound); walking by index keeps that safe, and
    // the newcomer takes part in the rest of the walk.
    template <class F>
    void ForEachSystem(F&& f) {
        for (std::size_t i = 0; i < systems_.size(); ++i)
            f(*systems_[i]);
    }
    void RunPendingStarts();
    void RunFixedSteps(double frameGameTime);
    void Dispatch(List list);
    void PurgeDestroyed();
    void CompactLists();
    void Unregister(Component* component);
    void RunDestroyHooks(GameObject* root);
    // Runs the hooks of a dying object and its children and takes it off its parent.
    void Doom(GameObject* object);
    void SweepDoomed(Scene& scene);
    void FlushActivations();
    void DeleteObjects(Scene& scene);

    static inline Engine* current_ = nullptr;

    EngineOptions options_;
    SceneManager scenes_;
    SequenceScheduler scheduler_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::vector<Component*> lists_[3];
    std::vector<Component*> pendingStart_;
    std::vector<Component*>* startBatch_ = nullptr;  // the Start batch being run
    std::vector<Ref<Component>> pendingActivation_;
    std::vector<Ref<GameObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
    int constructionDepth_ = 0;
    double fixedTime_ = 0;
    std::int64_t physicsSteps_ = 0;
    bool profiling_ = false;
    FrameProfile frameProfile_;
    FrameTimes frameTimes_;
    std::int64_t frames_ = 0;
    std::int64_t suspendedFrames_ = 0;
    bool suspended_ = false;
    bool listsDirty_ = false;
    bool quitRequested_ = false;
    bool warnedStepCap_ = false;
    bool shuttingDown_ = false;
};

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    return Engine::Current().sceneManager().FindObjectsOfType<T>(includeInactive);
}
template <class T>
T* FindObjectOfType(bool includeInactive) {
    return Engine::Current().sceneManager().FindObjectOfType<T>(includeInactive);
}

}  // namespace knot
