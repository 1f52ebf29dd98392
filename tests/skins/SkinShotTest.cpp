#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "engine/render/Bitmap.h"
#include "skins/SkinFixture.h"

namespace knot::test {
namespace {

class SkinShot : public SkinFlowTest {
  protected:
    void SetUp() override { Boot(true); }

    Bitmap ShotIn(Skins skin) {
        skins().SetCurrentSkinAndUse(skin);
        Frames(1);
        return render->Capture();
    }
    Color32 At(const Bitmap& image, Vec2 world) const {
        Camera* cam = LevelManager::Instance->Camera_.get();
        return image.AtScreen(cam->WorldToScreenPoint(Vec3{world.x, world.y, 0}).xy());
    }
    // A point on a part of a character, in the world.
    static Vec2 On(CharacterC* c, const std::string& path, Vec2 local = {}) {
        return c->transform().Find(path)->TransformPoint(Vec3(local)).xy();
    }
};

// The code-built level in each skin, written beside the other shots
// (docs/screenshots keeps copies). Each look is told apart by its colours,
// and taking a skin off gives back the very picture the level was built with.
TEST_F(SkinShot, TheLevelInEachSkin) {
    std::map<Skins, Bitmap> shots;
    for (Skins s : {Skins::Default, Skins::WhiteCharacter, Skins::BlackCharacter, Skins::Deadpool}) {
        shots.emplace(s, ShotIn(s));
        std::filesystem::path out =
            std::filesystem::temp_directory_path() / (std::string("knot_skin-") + ToString(s) + ".png");
        ASSERT_TRUE(shots.at(s).WritePng(out)) << out;
    }
    const Vec2 boyFace = On(boy, "Body/Head", {0.14f, -0.15f});
    const Vec2 girlDress = On(girl, "Body/Chest", {0, -0.05f});
    const Vec2 boyShirt = On(boy, "Body/Chest", {0.08f, 0.12f});

    Color32 face = At(shots.at(Skins::Default), boyFace);
    EXPECT_GT(face.r, 230);
    EXPECT_LT(face.b, 200) << "a warm skin tone";
    Color32 white = At(shots.at(Skins::WhiteCharacter), boyFace);
    EXPECT_GT(white.b, 230) << "porcelain";
    EXPECT_LT(std::abs(white.r - white.b), 12);
    Color32 black = At(shots.at(Skins::BlackCharacter), boyShirt);
    EXPECT_LT(black.r + black.g + black.b, 3 * 90) << "the shadow figure";
    Color32 mask = At(shots.at(Skins::Deadpool), boyFace);
    EXPECT_GT(mask.r, 180);
    EXPECT_LT(mask.g, 60) << "the red mask";
    Color32 dress = At(shots.at(Skins::Deadpool), girlDress);
    EXPECT_GT(dress.r, 180);
    EXPECT_LT(dress.g, 60) << "she wears the costume too";
    Color32 demonFace = At(shots.at(Skins::WhiteCharacter), On(demon, "Body/Head", {0.15f, -0.15f}));
    EXPECT_GT(demonFace.r, demonFace.g + 100) << "the demon stays red in every skin";

    Bitmap again = ShotIn(Skins::Default);
    EXPECT_TRUE(again.rgba() == shots.at(Skins::Default).rgba()) << "the default look is restored exactly";
}

}  // namespace
}  // namespace knot::test
