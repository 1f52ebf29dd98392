#pragma once
#include <filesystem>
#include <string>

#include "engine/gui/RectTransform.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderSystem.h"
#include "flow/FlowFixture.h"
#include "ui/UILevelButton.h"
#include "ui/UILevelButtonManager.h"
#include "ui/UIMainMenuManager.h"
#include "ui/UIPage.h"

namespace knot::test {

// The real main scene with its menu pages, rendered, with scripted input.
class MenuTest : public FlowTest {
  protected:
    void BeforeMainScene() override {
        // Drawing the menu's backdrop costs; only the pictures need it.
        if (rendered) render = &engine->AddSystem(std::make_unique<RenderSystem>());
        Input::SetSource(&input);
    }
    void TearDown() override {
        Input::SetSource(nullptr);
        FlowTest::TearDown();
    }

    // Boots with the records and comes back to the main menu from the
    // first level, the way a player does, until its fade-in is over.
    void BootToMenu(std::vector<LevelSaveInfo> unlocked = Unlocked(1), bool withLevels = true) {
        Boot(std::move(unlocked), withLevels);
        // The game opens its next level; a level it cannot find sends it to the menu itself.
        ASSERT_LT(FramesUntil([&] { return level() || menu().uiLevels->IsShowen(); }, 100), 100);
        if (level()) gm().ExitLevel();
        ASSERT_LT(
            FramesUntil([&] { return !level() && menu().uiLevels->IsShowen() && !gm().unloading; }, 100),
            100);
        Frames(15);
    }

    UIMainMenuManager& menu() { return *UIMainMenuManager::Instance; }
    UILevelButtonManager& levels() { return *UILevelButtonManager::Instance; }
    UILevelButton* Button(int n, char16_t prefix = 0) { return levels().FindButton(n, prefix); }

    // The centre of a box on screen, in pixels.
    static Vec2 CentreOf(const Component& c) {
        Vec3 corners[4];
        c.GetComponent<RectTransform>()->GetWorldCorners(corners);
        return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    }
    void Tap(Vec2 screen) {
        input.PointerDown(screen);
        input.NextFrame();
        input.PointerUp(screen);
        Frames(2);
    }
    void TapOn(const Component& c) { Tap(CentreOf(c)); }
    void PressBack() {
        input.KeyDown(KeyCode::Escape);
        input.NextFrame();
        input.KeyUp(KeyCode::Escape);
        Frames(2);
    }
    // A frame as the player sees it, also written to the temporary folder.
    Bitmap Shot(const std::string& name) {
        EXPECT_TRUE(render) << "set `rendered` before booting";
        if (!render) return {};
        Frames(1);
        Bitmap b = render->Capture();
        b.WritePng(std::filesystem::temp_directory_path() / ("knot-today-" + name + ".png"));
        return b;
    }

    bool rendered = false;
    RenderSystem* render = nullptr;
    ScriptedInput input;
};

}  // namespace knot::test
