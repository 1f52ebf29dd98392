/*
 * Drives the scene manager through a build list whose entries pair a path with a builder function.
 * A load is only requested by the call and its builder runs in the next frame, so the tests step
 * Frames before looking at the result. Each listed builder makes one object with a Marker, whose
 * static counters show how many woke and how many were destroyed.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "support/EngineFixture.h"

namespace knot {
namespace {

struct Marker : Component {
    // The counters are static, so they outlast the objects they count and carry over between tests
    // until SetUp zeroes them.
    static inline int destroyed = 0;
    static inline int awakeInScene = 0;
    void Awake() override {
        // Objects made while a scene loads belong to that scene.
        GameObject::Create("made in Awake");
        ++awakeInScene;
    }
    void OnDestroy() override { ++destroyed; }
};

class Scenes : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Marker::destroyed = Marker::awakeInScene = 0;
        auto builder = [](const char* name) {
            // Captures the bare pointer, which stays valid because each name is a string literal.
            return [name](Scene&) { GameObject::Create(name)->AddComponent<Marker>(); };
        };
        engine->sceneManager().SetBuildList({
            {"content/scenes/MainScene.json", builder("main")},
            {"content/levels/7-Hang Them.json", builder("seven")},
            {"levels/M2-Gap.json", builder("m2")},
        });
    }
    SceneManager& sm() { return engine->sceneManager(); }
};

TEST_F(Scenes, NamesComeFromTheBuildPaths) {
    // With a space in the file name only the last word remains, while the next path has none and
    // keeps its number.
    EXPECT_EQ(SceneManager::NameFromPath("content/levels/7-Hang Them.json"), "Them");
    EXPECT_EQ(SceneManager::NameFromPath("a/b/12-Swing_2.json"), "12-Swing_2");
    EXPECT_EQ(SceneManager::NameFromPath("MainScene"), "MainScene");
    EXPECT_EQ(sm().GetBuildIndexByName("M2-Gap"), 2);
    EXPECT_EQ(sm().GetBuildIndexByName("nowhere"), -1);
}

TEST_F(Scenes, AdditiveLoadAndAsyncUnloadCompleteInLaterFrames) {
    sm().LoadScene("MainScene");
    EXPECT_EQ(sm().sceneCount(), 0) << "a load lands at the start of the next frame";
    Frames(1);
    ASSERT_EQ(sm().sceneCount(), 1);
    Scene* main = sm().GetActiveScene();
    EXPECT_EQ(main->name(), "MainScene");

    auto load = sm().LoadScene("M2-Gap", LoadSceneMode::Additive);
    EXPECT_FALSE(load->isDone);
    Frames(1);
    EXPECT_TRUE(load->isDone);
    ASSERT_EQ(sm().sceneCount(), 2);
    EXPECT_EQ(sm().GetActiveScene(), main) << "additive loads leave the active scene";
    Scene* level = sm().GetSceneByName("M2-Gap");
    EXPECT_EQ(level->objects().size(), 2u) << "the level's object and the one its Awake made";
    // One wake from MainScene and one from M2-Gap.
    EXPECT_EQ(Marker::awakeInScene, 2);

    auto unload = sm().UnloadSceneAsync("M2-Gap");
    EXPECT_FALSE(unload->isDone);
    EXPECT_EQ(Marker::destroyed, 0);
    Frames(1);
    EXPECT_TRUE(unload->isDone);
    EXPECT_EQ(Marker::destroyed, 1);
    EXPECT_EQ(sm().sceneCount(), 1);
    EXPECT_EQ(FindObjectsOfType<Marker>().size(), 1u);
}

TEST_F(Scenes, SingleLoadReplacesEverySceneAndUnknownNamesFailLoudly) {
    sm().LoadScene("MainScene");
    sm().LoadScene("M2-Gap", LoadSceneMode::Additive);
    Frames(1);
    // Index 1 is the second build list entry, the one named "Them".
    sm().LoadScene(1);
    Frames(1);
    ASSERT_EQ(sm().sceneCount(), 1);
    EXPECT_EQ(sm().GetActiveScene()->name(), "Them");
    // The single load destroyed the markers of both open scenes.
    EXPECT_EQ(Marker::destroyed, 2);

    LogCapture log;
    auto op = sm().LoadScene("Missing");
    // An unknown name is refused within the call, so the operation is done and failed without a
    // frame passing.
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(op->failed);
    EXPECT_TRUE(log.Contains("scene 'Missing' is not in the build list"));
    EXPECT_TRUE(sm().UnloadSceneAsync("Missing")->failed);
}

TEST_F(Scenes, ABuilderThatThrowsKeepsWhatItBuiltAndIsLogged) {
    sm().AddToBuildList({"broken.json", [](Scene&) {
                             GameObject::Create("first");
                             throw std::runtime_error("bad entity 3");
                         }});
    LogCapture log;
    sm().LoadScene("broken");
    Frames(1);
    EXPECT_TRUE(log.Contains("scene 'broken' (broken.json) failed to build: bad entity 3"));
    // The object made before the throw stays in the scene.
    EXPECT_NE(GameObject::Find("first"), nullptr);
}

TEST_F(Scenes, ReparentingAcrossScenesMovesTheObject) {
    sm().LoadScene("MainScene");
    sm().LoadScene("M2-Gap", LoadSceneMode::Additive);
    Frames(1);
    GameObject* m2 = GameObject::Find("m2");
    GameObject* main = GameObject::Find("main");
    m2->transform().SetParent(&main->transform());
    EXPECT_EQ(m2->scene(), main->scene());
    // Unloads the scene m2 came from, which would destroy m2 if the new parent had not moved it to
    // MainScene.
    sm().UnloadSceneAsync("M2-Gap");
    Frames(1);
    EXPECT_NE(GameObject::Find("m2"), nullptr);
}

}  // namespace
}  // namespace knot
