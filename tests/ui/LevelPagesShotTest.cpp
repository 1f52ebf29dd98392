#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "characters/CharacterC.h"
#include "characters/CharacterTemplates.h"
#include "content/ui/Tutorials.h"
#include "engine/gui/RectTransform.h"
#include "engine/physics/Collider2D.h"
#include "engine/platform/Screen.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "skins/UIShop.h"
#include "ui/HowTo.h"
#include "ui/HowToRopeCount.h"
#include "ui/LevelPagesFixture.h"

namespace knot::test {
namespace {

using CharacterTemplates::CreateCharacter;
using CharacterTemplates::Look;

// The level pages drawn over a small level: the HUD while ropes are drawn,
// the tips page, and the win screen's rewards. Written to the temporary
// folder, or to KNOT_SHOT_DIR at the reference size when it is set (that is
// how docs/screenshots is made).
class LevelPagesShot : public LevelPagesTest {
  protected:
    void SetUp() override {
        LevelPagesTest::SetUp();
        if (const char* dir = std::getenv("KNOT_SHOT_DIR")) {
            outDir = dir;
            scale = 2;
        }
        onBuild = [this](const std::string&) { BuildLook(); };
    }

    void BuildLook() {
        auto* lm = FindObjectOfType<LevelManager>(true);
        Camera* cam = lm->Camera_.get();
        cam->orthographicSize = 6;
        cam->backgroundColor = {0.62f, 0.82f, 0.96f};
        auto ground = [](Vec2 at, Vec2 size, Color c) {
            auto* go = GameObject::Create("Ground");
            go->transform().SetPosition(Vec3(at));
            go->AddComponent<BoxCollider2D>()->SetSize(size);
            auto* look = go->AddComponent<SpriteRenderer>();
            look->sprite = Sprite::RoundedBox(size, 0.12f).WithOutline(0.06f, {0.2f, 0.22f, 0.3f});
            look->color = c;
        };
        ground({0, -5.6f}, {9, 1.4f}, {0.45f, 0.72f, 0.36f});
        ground({-1.9f, -0.6f}, {2.4f, 0.35f}, {0.6f, 0.48f, 0.36f});
        boy = CreateCharacter({Look::Boy, {-1.7f, 0.55f}});
        CharacterTemplates::CreateSpikes({1.2f, -4.75f}, 5);
        CharacterC* demon = CreateCharacter({Look::Demon, {2.3f, -3.7f}, true, true});
        demon->IsBadGuy = true;
    }

    void HideMainSceneSamples() {
        Scene* main = engine->sceneManager().GetSceneByName("MainScene");
        for (GameObject* go : main->GetRootGameObjects())
            if (go->GetComponent<SpriteRenderer>() || go->GetComponent<LineRenderer>()) go->SetActive(false);
        if (GameObject* sample = GameObject::Find("PointerSample")) sample->SetActive(false);
    }

    // `kept`: one of the shots the docs show; the others go to the temporary folder only.
    Bitmap Shot(RenderSystem& render, const std::string& name, bool kept = true) {
        render.DrawNextFrame();
        Frames(1);
        Bitmap shot = render.Capture();
        std::filesystem::path out = outDir.empty() || !kept
                                        ? std::filesystem::temp_directory_path() / ("knot_" + name)
                                        : std::filesystem::path(outDir) / name;
        EXPECT_TRUE(shot.WritePng(out)) << out;
        return shot;
    }
    // A canvas point at the reference resolution, in pixels of the shot.
    Color32 AtCanvas(const Bitmap& shot, Vec2 reference) const {
        return shot.AtScreen(reference * (static_cast<float>(Screen::width) / 1080.0f));
    }

    std::string outDir;
    int scale = 1;
    CharacterC* boy = nullptr;
};

TEST_F(LevelPagesShot, HudTipsAndWinScreen) {
    BootAt(5);
    Screen::Set(540 * scale, 960 * scale);
    HideMainSceneSamples();
    auto& render = engine->AddSystem(std::make_unique<RenderSystem>());
    render.drawEveryFrame = false;
    UntilPlaying();
    // One rope drawn, from a nail above to the boy's hand.
    Connectable* nail = level()->TipRopes[0].StartCon.get();
    Connectable* hand = boy->GetComponentInChildren<Connectable>();
    ASSERT_TRUE(hand);
    RopeManager* ropes = level()->CurrentRopeManager.get();
    ASSERT_TRUE(ropes->createRope(nail, hand, false, 0));
    ropes->RopeCount = 1;
    Seconds(0.5);

    Bitmap hudShot = Shot(render, "hud-drawing.png");
    Color32 tipFace = AtCanvas(hudShot, {1080 - 115 - 50, 1920 - 144});
    EXPECT_GT(tipFace.b, tipFace.g + 60) << "the purple tip button at the top right";
    Color32 pill = AtCanvas(hudShot, {430, 1920 - 144 + 50});
    EXPECT_GT(pill.r, 200) << "the rope counter's cream pill";

    tips().ShowHide(true);
    Seconds(0.3);
    Bitmap tipsShot = Shot(render, "tips.png");
    Color32 panel = AtCanvas(tipsShot, {140, 960});
    EXPECT_GT(panel.r, 220);
    EXPECT_GT(panel.g, 220) << "the cream card of the tips page";
    tips().ShowHide(false);

    level()->PlayingInNormalTime();
    Seconds(0.6);
    gm().Win(level()->MoneyReward, level()->TipReward__);
    Seconds(0.4);
    Shot(render, "win-phase1.png", false);
    ASSERT_LT(FramesUntil([&] { return Active(win().winPhase2); }), 300);
    Seconds(2.2);
    // The shop opens over the rewards by itself once; the rewards are the picture here.
    ASSERT_TRUE(UIShop::Instance && UIShop::Instance->IsShowen());
    Shot(render, "win-shop.png", false);
    UIShop::Instance->ShowHide(false);
    Bitmap winShot = Shot(render, "win-phase2.png");
    Color32 card = AtCanvas(winShot, {540 + 380, 960 - 190});
    EXPECT_GT(card.r, 220) << "the cream card of rewards";
    Color32 next = AtCanvas(winShot, {800, 960 - 190 - 250 + 10});
    EXPECT_GT(next.g, next.r + 60) << "the green next button";
}

// A box's extent on the screen, in pixels (y up), rotation included.
Rect ScreenBox(const Transform& t) {
    Vec3 c[4];
    t.gameObject().GetComponent<RectTransform>()->GetWorldCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec3& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.xMax() <= outer.xMax() &&
           inner.yMax() <= outer.yMax();
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

std::string Describe(const Rect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") to (" + std::to_string(r.xMax()) +
           ", " + std::to_string(r.yMax()) + ")";
}

// The win screen's ribbon, its swallow tails and its stars stay on the
// screen and clear of the HUD's rope counter and caption, on every portrait
// shape from 3:4 to 9:21; the card stays on it too.
TEST_F(LevelPagesShot, WinScreenFitsEveryPortraitShape) {
    BootAt(5);
    Screen::Set(540 * scale, 960 * scale);
    HideMainSceneSamples();
    auto& render = engine->AddSystem(std::make_unique<RenderSystem>());
    render.drawEveryFrame = false;
    UntilPlaying();
    level()->PlayingInNormalTime();
    Seconds(0.6);
    gm().Win(level()->MoneyReward, level()->TipReward__);
    ASSERT_LT(FramesUntil([&] { return Active(win().winPhase2); }), 300);
    // The shop opens over the rewards by itself once; then the counters reach the rewards.
    ASSERT_LT(FramesUntil([&] { return UIShop::Instance && UIShop::Instance->IsShowen(); }), 600);
    UIShop::Instance->ShowHide(false);
    Seconds(3);

    Transform* ribbon = win().transform().Find("Ribbon");
    Transform* card = win().transform().Find("Phase2/Card");
    Transform* caption = hud().transform().Find("GameHudStuff/RopesCaptionTab");
    Transform* counter = hud().transform().Find("GameHudStuff/RopeCounter");
    ASSERT_TRUE(ribbon && card && caption && counter);
    struct Shape {
        const char* name;
        int width, height;  // at half the pixels of a phone of that shape
    };
    for (const Shape& shape : {Shape{"3x4", 540, 720}, Shape{"9x16", 540, 960}, Shape{"9x18", 540, 1080},
                               Shape{"9x20", 540, 1200}, Shape{"9x21", 540, 1260}}) {
        SCOPED_TRACE(shape.name);
        Screen::Set(shape.width * scale, shape.height * scale);
        // The tallest phone shape is kept for the docs, beside the 9:16 one above.
        Shot(render, std::string("win-") + shape.name + ".png", std::string(shape.name) == "9x20");
        const Rect screen{0, 0, static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
        std::vector<std::pair<std::string, Rect>> pieces{{"ribbon", ScreenBox(*ribbon)},
                                                         {"card", ScreenBox(*card)}};
        int stars = 0;
        for (Transform* child : ribbon->children()) {
            const std::string& name = child->gameObject().name;
            if (name == "Star") ++stars;
            if (name == "Star" || name == "LeftEnd" || name == "RightEnd")
                pieces.emplace_back(name, ScreenBox(*child));
        }
        EXPECT_EQ(stars, 3);
        const Rect hudPieces[] = {ScreenBox(*caption), ScreenBox(*counter)};
        for (const auto& [name, box] : pieces) {
            EXPECT_TRUE(Inside(box, screen)) << name << " " << Describe(box) << " leaves the screen";
            for (const Rect& h : hudPieces)
                EXPECT_FALSE(Overlap(box, h))
                    << name << " " << Describe(box) << " covers the HUD at " << Describe(h);
        }
    }
    Screen::Set(540 * scale, 960 * scale);
    win().uiRateMePage->ShowHide(true);
    Seconds(0.3);
    Shot(render, "rate-request.png", false);
}

// The tutorial pieces over the same level: the hand on its way between two
// knobs, the arrow at the top edge for a target above the view, and the
// rope-count lesson around the HUD's counter.
TEST_F(LevelPagesShot, TutorialPieces) {
    HowTo* hand = nullptr;
    HowToRopeCount* lesson = nullptr;
    onBuild = [&](const std::string&) {
        BuildLook();
        auto* lm = FindObjectOfType<LevelManager>(true);
        hand = CreateHowTo(lm->TipRopes[1].StartCon.get(), lm->TipRopes[1].EndCon.get());
        auto* target = GameObject::Create("Balloon");
        target->transform().SetPosition({2, 20, 0});
        CreateArrowPointer(&target->transform());
        lesson = CreateHowToRopeCount();
    };
    BootAt(5);
    Screen::Set(540 * scale, 960 * scale);
    HideMainSceneSamples();
    auto& render = engine->AddSystem(std::make_unique<RenderSystem>());
    render.drawEveryFrame = false;
    UntilPlaying();
    Seconds(0.9);
    ASSERT_TRUE(Active(lesson->blackBack));
    Bitmap shot = Shot(render, "tutorials.png", false);
    Color32 dark = AtCanvas(shot, {540, 700});
    EXPECT_LT(dark.r + dark.g + dark.b, 200) << "the lesson darkens the level";
    EXPECT_GT(hand->lineParticle->particleCount(), 0);
}

}  // namespace
}  // namespace knot::test
