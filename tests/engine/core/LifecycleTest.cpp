/*
 * Pins down the order in which the engine calls a component's hooks, from creation through frames
 * to destruction. Recorder writes each hook into one shared list, and Take() empties it, so every
 * expected list holds just the calls since the last look. Frames last 1/60 s and physics steps
 * 0.02 s, so the running total of frames decides which of them contain a FixedUpdate. Further
 * tests cover hooks that throw, Ref after destruction, searches for inactive objects, and what an
 * engine's systems are told while it shuts down.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "support/EngineFixture.h"

namespace knot {
namespace {

std::vector<std::string> g_calls;

// Each entry uses the tagName held at the moment of the call, so a name set after waking shows up
// only in later entries.
class Recorder : public Component {
  public:
    std::string tagName = "r";
    void Awake() override { g_calls.push_back(tagName + ".Awake"); }
    void OnEnable() override { g_calls.push_back(tagName + ".OnEnable"); }
    void Start() override { g_calls.push_back(tagName + ".Start"); }
    void FixedUpdate() override { g_calls.push_back(tagName + ".FixedUpdate"); }
    void Update() override { g_calls.push_back(tagName + ".Update"); }
    void LateUpdate() override { g_calls.push_back(tagName + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(tagName + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(tagName + ".OnDestroy"); }
};

using Calls = std::vector<std::string>;

class Lifecycle : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Drops whatever hooks of an earlier test's objects have left in the global list.
        g_calls.clear();
    }
    Calls Take() { return std::exchange(g_calls, {}); }
};

TEST_F(Lifecycle, ActiveObjectWakesAtOnceAndStartsBeforeItsFirstUpdate) {
    auto* go = GameObject::Create("a");
    go->AddComponent<Recorder>();
    EXPECT_EQ(Take(), (Calls{"r.Awake", "r.OnEnable"}));

    Frames(1);  // 1/60 s: no physics step is due yet
    EXPECT_EQ(Take(), (Calls{"r.Start", "r.Update", "r.LateUpdate"}));
    Frames(1);  // 2/60 s passes the first 0.02 s step
    EXPECT_EQ(Take(), (Calls{"r.FixedUpdate", "r.Update", "r.LateUpdate"}));

    // Only marks the object. It still gets every hook of the next frame, and OnDisable and
    // OnDestroy follow after LateUpdate.
    Destroy(go);
    EXPECT_TRUE(Take().empty()) << "destruction waits for the end of the frame";
    Frames(1);  // 3/60 s passes the 0.04 s step
    EXPECT_EQ(Take(), (Calls{"r.FixedUpdate", "r.Update", "r.LateUpdate", "r.OnDisable", "r.OnDestroy"}));
}

TEST_F(Lifecycle, InactiveObjectWakesAtFirstActivationAndSleepsOnDeactivation) {
    auto* parent = GameObject::Create("parent");
    // The child is active itself, but an inactive parent keeps it from waking, so its hooks wait
    // for the parent's activation.
    parent->SetActive(false);
    auto* child = GameObject::Create("child", &parent->transform());
    child->AddComponent<Recorder>();
    // Three frames are 0.05 s and use up the steps at 0.02 and 0.04, although nobody is awake to
    // see them. The next step is then due at 0.06.
    Frames(3);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(child->activeInHierarchy());

    parent->SetActive(true);
    EXPECT_EQ(Take(), (Calls{"r.Awake", "r.OnEnable"}));
    Frames(1);  // 4/60 s: the 0.06 s step is due, and Start comes before it
    EXPECT_EQ(Take(), (Calls{"r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));

    parent->SetActive(false);
    EXPECT_EQ(Take(), (Calls{"r.OnDisable"}));
    Frames(2);
    EXPECT_TRUE(Take().empty());
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Calls{"r.OnEnable"})) << "Awake and Start run once";
}

TEST_F(Lifecycle, DisabledComponentAwakesButWaitsForEnableBeforeStart) {
    auto* go = GameObject::Create("a");
    {
        // Waking is put off until the scope closes, so the component is already disabled and
        // renamed by then. It gets Awake but no OnEnable.
        Engine::ConstructionScope scope;
        auto* r = go->AddComponent<Recorder>();
        r->SetEnabled(false);
        r->tagName = "built";  // set before it wakes, as a scene builder does
    }
    EXPECT_EQ(Take(), (Calls{"built.Awake"}));
    Frames(2);
    EXPECT_TRUE(Take().empty());
    go->GetComponent<Recorder>()->SetEnabled(true);
    // The third frame, at 0.05 s, passes the 0.04 s step. Start still has to come before that
    // FixedUpdate.
    Frames(1);
    EXPECT_EQ(Take(), (Calls{"built.OnEnable", "built.Start", "built.FixedUpdate", "built.Update",
                             "built.LateUpdate"}));
}

class Thrower : public Component {
  public:
    void Update() override { throw std::runtime_error("boom"); }
};

// Creates and destroys objects from inside the engine's walk over the components, which must not
// disturb that walk.
class Spawner : public Component {
  public:
    int updates = 0;
    Ref<GameObject> victim;
    void Update() override {
        ++updates;
        // The Ref turns false once the victim is gone, so later frames skip the call.
        if (victim) Destroy(victim.get());
        // Objects created mid-walk join next frame.
        GameObject::Create("spawned")->AddComponent<Recorder>()->tagName = "s";
    }
};

TEST_F(Lifecycle, AThrowingHookIsLoggedWithItsObjectAndTheFrameGoesOn) {
    LogCapture log;
    GameObject::Create("bad")->AddComponent<Thrower>();
    auto* spawner = GameObject::Create("good")->AddComponent<Spawner>();
    Frames(2);
    EXPECT_EQ(spawner->updates, 2);
    // One error a frame: a component that throws is not switched off and gets its Update again in
    // the next frame.
    EXPECT_EQ(log.errors(), 2);
    EXPECT_TRUE(log.Contains("Update of Thrower on 'bad' threw: boom"));
}

TEST_F(Lifecycle, RefTurnsFalseAfterTheFrameInWhichItsObjectWasDestroyed) {
    auto* victim = GameObject::Create("victim");
    Ref<GameObject> ref = victim;
    Ref<Recorder> compRef = victim->AddComponent<Recorder>();
    auto* spawner = GameObject::Create("killer")->AddComponent<Spawner>();
    spawner->victim = victim;
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(compRef);
    // Using a dead Ref throws instead of reaching into the destroyed object.
    EXPECT_THROW(ref->SetActive(true), MissingReferenceError);
    // The victim's Recorder is no longer found, which leaves only the one on the object that
    // Spawner made.
    EXPECT_EQ(engine->sceneManager().FindObjectsOfType<Recorder>().size(), 1u)
        << "the one spawned this frame";
}

TEST_F(Lifecycle, DestroyingAParentTakesItsChildrenAndFindSkipsInactive) {
    auto* root = GameObject::Create("root");
    auto* child = GameObject::Create("child", &root->transform());
    child->AddComponent<Recorder>()->tagName = "c";
    auto* hidden = GameObject::Create("hidden");
    hidden->AddComponent<Recorder>()->tagName = "h";
    hidden->SetActive(false);
    auto& sm = engine->sceneManager();
    EXPECT_EQ(sm.FindObjectsOfType<Recorder>().size(), 1u);
    // Passing true includes objects that are inactive; the default leaves them out.
    EXPECT_EQ(sm.FindObjectsOfType<Recorder>(true).size(), 2u);

    Ref<GameObject> childRef = child;
    Destroy(root);
    Frames(1);
    // Only the root was passed to Destroy, yet the child is gone as well. The hidden object was no
    // child of it and remains.
    EXPECT_FALSE(childRef);
    EXPECT_EQ(sm.FindObjectsOfType<Recorder>(true).size(), 1u);
}

}  // namespace
}  // namespace knot

namespace knot {
namespace {

// A system whose end uncovers the game, as an advert closed at shutdown does.
struct Uncovers : EngineSystem {
    Engine* engine = nullptr;
    int* told = nullptr;
    void Suspended(bool) override { ++*told; }
    ~Uncovers() override { engine->SetSuspended(false); }
};

TEST(EngineShutdown, ASystemThatEndsASuspensionAsItGoesTellsNobody) {
    // Lives outside the block because the systems write through a pointer to it, and their
    // destructors run when the engine goes.
    int told = 0;
    {
        Engine engine(EngineOptions{.logToFile = false});
        // Two are needed: with one alone there would be no other system that a notice from its
        // destructor could reach.
        for (int i = 0; i < 2; ++i) {
            auto& s = engine.AddSystem(std::make_unique<Uncovers>());
            s.engine = &engine;
            s.told = &told;
        }
        engine.SetSuspended(true);
        // Each system heard of the suspension once. The count must still be 2 after both
        // destructors have asked to end it.
        EXPECT_EQ(told, 2);
    }  // the second system's end must not reach the first, already gone
    EXPECT_EQ(told, 2);
}

}  // namespace
}  // namespace knot
