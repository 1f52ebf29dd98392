#include <gtest/gtest.h>

#include <string>

#include "content/Environment.h"
#include "engine/gui/Button.h"
#include "engine/gui/Text.h"
#include "flow/EnvC.h"
#include "skins/SkinManager.h"
#include "support/EngineFixture.h"
#include "ui/LevelPagesFixture.h"
#include "ui/UILevelButtonManager.h"
#include "util/Utility.h"

namespace knot::test {
namespace {

// The creative version and the editor aids, in the real main scene with a
// level that has an environment and the level pages.
class Creative : public LevelPagesTest {
  protected:
    void SetUp() override {
        LevelPagesTest::SetUp();
        onBuild = [](const std::string&) { CreateEnvironment(EnvSettings{}); };
    }
    static GameObject* Find(Transform& t, const std::string& name) {
        if (t.gameObject().name == name) return &t.gameObject();
        for (Transform* child : t.children())
            if (GameObject* found = Find(*child, name)) return found;
        return nullptr;
    }
    GameObject* Named(const std::string& name) {
        SceneManager& sm = engine->sceneManager();
        for (int i = 0; i < sm.sceneCount(); ++i)
            for (const auto& root : sm.GetSceneAt(i)->objects())
                if (!root->transform().parent())
                    if (GameObject* found = Find(root->transform(), name)) return found;
        return nullptr;
    }
    void Press(const std::string& name) {
        GameObject* go = Named(name);
        ASSERT_TRUE(go) << name;
        ASSERT_TRUE(go->activeInHierarchy()) << name << " is out of reach";
        Button* b = go->GetComponent<Button>();
        if (!b) b = go->GetComponentInChildren<Button>();
        ASSERT_TRUE(b) << name;
        b->onClick.Invoke();
        Frames(1);
    }
};

TEST_F(Creative, EachHudSwitchWorksAndTheLaunchGrantsCoinsAndTips) {
    creative = true;
    BootAt(2);
    EXPECT_EQ(gm().GetCurrentMoney(), 50000);
    EXPECT_EQ(gm().GetTipCount(), 101);
    UntilPlaying();
    ASSERT_TRUE(Active(hud().gameHud));
    EnvC& env = *EnvC::Instance;

    Press("ToggleHud");
    EXPECT_FALSE(Active(hud().gameHud));
    Press("ToggleHud");  // the switches stay when the HUD goes, so it can come back
    EXPECT_TRUE(Active(hud().gameHud));

    Press("ToggleGreenScreen");
    EXPECT_TRUE(env.greenScreen && env.greenScreen->activeSelf());

    ASSERT_EQ(gm().GetHellFireState(), HellFireState::Spikes);
    Press("ToggleHellFire");
    EXPECT_EQ(gm().GetHellFireState(), HellFireState::HellFire);
    EXPECT_TRUE(env.hellFire->activeSelf());
    EXPECT_FALSE(env.groundSpikes->activeSelf());

    const Skins before = SkinManager::Instance->GetCurrentSkin();
    Press("ChangeSkin");
    EXPECT_EQ(SkinManager::Instance->GetCurrentSkin(), Extensions::Next(before));

    // The level list's developer button opens the whole main series.
    const int last = UILevelButtonManager::lastLevelNumber;
    ASSERT_FALSE(gm().IsLevelUnlocked(last, 0));
    Press("UnlockAllLevels");
    EXPECT_TRUE(gm().IsLevelUnlocked(last, 0));
}

// Outside the creative version nothing of it is there, and the developer-only
// objects go on their first frame, unless the run is the editor's.
TEST_F(Creative, AidsExistOnlyWhereTheyBelong) {
    struct Case {
        bool creative, dev;
        bool aids;    // the frame-rate readout and the open-all button
        bool marker;  // the pointer marker follows a held press
    };
    const Case cases[] = {
        {false, false, false, false},
        {true, false, true, false},
        {false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "creative " << c.creative << ", dev " << c.dev);
        creative = c.creative;
        dev = c.dev;
        BootAt(2);
        EXPECT_EQ(Named("CreativeButtons") != nullptr, c.creative);
        EXPECT_EQ(gm().GetCurrentMoney(), c.creative ? 50000 : 0);
        GameObject* fps = Named("FrameRate");
        ASSERT_TRUE(fps);
        EXPECT_EQ(fps->activeSelf(), c.aids);
        EXPECT_EQ(fps->GetComponent<Text>()->text.rfind("FPS:", 0), 0u);
        EXPECT_EQ(Named("UnlockAllLevels")->activeSelf(), c.aids);

        GameObject* marker = gm().mouseCursor.get();
        ASSERT_TRUE(marker);
        input.PointerDown({300, 500});
        Frames(1);
        EXPECT_EQ(marker->activeSelf(), c.marker);
        if (c.marker) {
            const Vec2 at = Utility::GetInputMousePosWorldPos();
            EXPECT_NEAR(marker->transform().position().x, at.x, 1e-4f);
            EXPECT_NEAR(marker->transform().position().y, at.y, 1e-4f);
        }
        input.PointerUp({300, 500});
        Frames(1);
        EXPECT_FALSE(marker->activeSelf());
    }
}

}  // namespace
}  // namespace knot::test
