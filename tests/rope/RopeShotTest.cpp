#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "rope/BlockRopeVisualM.h"
#include "rope/RopeFixture.h"
#include "rope/RopePreviewManager.h"

namespace knot::test {
namespace {

class RopeShot : public RopeLevelTest {};

// A rope hung between two nails and a drag from a third nail past a wall:
// the guide runs faint white to the wall and red beyond it, the wall turns red.
TEST_F(RopeShot, DrawnRopeAndGuideLine) {
    GameObject* wall = nullptr;
    buildLevel = [&] {
        Connectable* a = RopeTemplates::CreateNail({-2.6f, 3.2f});
        Connectable* b = RopeTemplates::CreateNail({2.2f, 2.4f});
        rm->premadeRopes = {{a, b, 5}};
        RopeTemplates::CreateNail({-2.2f, -1.5f});
        wall = Wall("wall", {0.2f, -1.9f}, {0.35f, 2.2f});
        auto* look = wall->AddComponent<SpriteRenderer>();
        look->sprite = Sprite::RoundedBox({0.35f, 2.2f}, 0.08f).WithOutline(0.04f, {0.2f, 0.2f, 0.22f});
        look->color = {0.55f, 0.57f, 0.6f};
        auto* marker = wall->AddComponent<BlockRopeVisualM>();
        marker->sps = {look};
    };
    Boot();
    // The main scene's stand-in pictures and its drag sample would crowd the shot.
    for (Renderer* r : FindObjectsOfType<Renderer>(false)) {
        GameObject& go = r->gameObject();
        const std::string& n = go.name;
        bool sample = n == "Ground" || n == "Spikes" || n == "Knob" || n == "Head" || n == "Body" ||
                      n == "Arm" || n == "Leg" || (n == "Rope" && !go.GetComponent<Rope>());
        if (sample && go.transform().parent() == nullptr) go.SetActive(false);
    }
    if (GameObject* sample = GameObject::Find("PointerSample")) sample->SetActive(false);
    auto& render = engine->AddSystem(std::make_unique<RenderSystem>());
    StartDrawing();
    Frames(90);  // the rope settles into its sag
    Press({-2.2f, -1.5f});
    MoveTo({1.2f, -2.4f});
    MoveTo({2.6f, -2.8f});
    ASSERT_TRUE(RopePreviewManager::Instance->IsShowingPreview());
    Image shot = render.Capture();
    std::filesystem::path out = std::filesystem::temp_directory_path() / "knot_rope_guide.png";
    ASSERT_TRUE(shot.WritePng(out)) << out;

    auto at = [&](Vec2 world) { return shot.AtScreen(Camera::main()->WorldToScreenPoint(Vec3(world)).xy()); };
    Rope* rope = Ropes().at(0);
    Vec2 mid = rope->ropePieces[rope->ropePieces.size() / 2]->transform().position().xy();
    Color32 ropePixel = at(mid);
    EXPECT_GT(ropePixel.r, ropePixel.b + 60) << "the rope's tan body at its middle piece";
    Color32 wallPixel = at({0.2f, -1.2f});
    EXPECT_GT(wallPixel.r, wallPixel.g + 60) << "the blocking wall is reddened";
    // Past the wall the guide is red; before it, faint white over the backdrop.
    Vec2 s{-2.2f, -1.5f}, p{2.6f, -2.8f};
    Color32 late = at(s + (p - s) * 0.93f);
    EXPECT_GT(late.r, late.g + 50);
}

}  // namespace
}  // namespace knot::test
