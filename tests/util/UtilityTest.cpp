/*
 * Checks the general helpers, from pure functions on angles, versions, text, enums and positions
 * to ones that need a camera, a screen or an engine. The pure ones are mostly tested with tables
 * of cases, with a trace that names the failing row. The ScreenUtility tests share a fixed view in
 * which one world unit is 60 pixels, so pixel and world values can be worked out by hand. The
 * device tests build their own engines, because the result depends on how the engine was
 * configured.
 */
#include "util/Utility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "support/EngineFixture.h"

namespace knot {

// The values have gaps, so adding 1 to a value would not reach the next fruit.
enum class Fruit { Apple = 2, Pear = 5, Plum = 9 };
// Stands outside the unnamed namespace because a specialisation has to be declared in a namespace
// that encloses the primary template.
template <>
struct EnumValues<Fruit> {
    // Deliberately out of order: stepping follows the values, not the listing.
    static constexpr std::array values{Fruit::Plum, Fruit::Apple, Fruit::Pear};
};

namespace {

TEST(Utility, DirectionAngles) {
    struct Case {
        Vec2 from, to;
        float degrees;
    } cases[] = {
        {{0, 0}, {1, 0}, 0}, {{0, 0}, {0, 1}, 90},  {{0, 0}, {-1, 0}, 180}, {{0, 0}, {0, -1}, 270},
        {{3, 3}, {3, 3}, 0}, {{1, 1}, {2, 0}, 315}, {{0, 0}, {-1, 1}, 135},
    };
    // Angles run counterclockwise from the positive x axis and stay in 0 to 360: from (1, 1) to
    // (2, 0) the direction is (1, -1), which gives 315 rather than -45. Two equal points give 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        EXPECT_NEAR(Utility::GetAngelBetweenTwoPoint(c.from, c.to), c.degrees, 1e-3f);
    }
}

TEST(Utility, RotationAroundAPoint) {
    Vec2 p = Utility::RotateAroundAPointWithRadius(0, 0, 1, {0, 0}, false);
    EXPECT_NEAR(p.x, 1, 1e-5f);
    EXPECT_NEAR(p.y, 0, 1e-5f);
    // The flag moves the result to the opposite side of the centre: (-1, 0) instead of (1, 0).
    Vec2 r = Utility::RotateAroundAPointWithRadius(0, 0, 1, {0, 0}, true);
    EXPECT_NEAR(r.x, -1, 1e-5f);
    EXPECT_NEAR(r.y, 0, 1e-5f);
    // The two angles differ by 90 degrees, so the point lies straight above the centre, at (5, 5 +
    // 2).
    Vec2 q = Utility::RotateAroundAPointWithRadius(30, 120, 2, {5, 5}, false);  // direction 90 degrees
    EXPECT_NEAR(q.x, 5, 1e-4f);
    EXPECT_NEAR(q.y, 7, 1e-4f);
    Vec2 d = Utility::DegreeToVector2(90);
    EXPECT_NEAR(d.x, 0, 1e-6f);
    EXPECT_NEAR(d.y, 1, 1e-6f);
}

TEST(Utility, Versions) {
    struct Case {
        const char *a, *b;
        bool biggerEqual, bigger;
    } cases[] = {
        {"1.10.0", "1.9.5", true, true}, {"2.0.0", "2.0.0", true, false},  {"1.2.3", "1.2.4", false, false},
        {"1.02.3", "1.2.3", true, true}, {"1.2.3.9", "1.2.3", true, true}, {"0.9.9", "1.0.0", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(Utility::VersionV1IsBiggerEqualThanV2(c.a, c.b), c.biggerEqual);
        EXPECT_EQ(Utility::VersionV1IsBiggerThanV2(c.a, c.b), c.bigger);
    }
    // Fewer than three parts are refused on either side. A part that is no number, or one too
    // large for a 32-bit int such as 99999999999, has its own exception type.
    EXPECT_THROW(Utility::VersionV1IsBiggerEqualThanV2("1.2", "1.0.0"), std::out_of_range);
    EXPECT_THROW(Utility::VersionV1IsBiggerThanV2("1.0.0", "1.2"), std::out_of_range);
    EXPECT_THROW(Utility::VersionV1IsBiggerEqualThanV2("1.x.0", "1.0.0"), std::invalid_argument);
    EXPECT_THROW(Utility::VersionV1IsBiggerEqualThanV2("1.0.0", "1.0.99999999999"), std::overflow_error);
}

TEST(Utility, NumericText) {
    struct Case {
        const char* text;
        bool numeric;
    } cases[] = {
        {"", true},
        {"0123", true},
        {"12a", false},
        {"-1", false},
        {"1.5", false},
        {" 1", false},
        {"\xD9\xA3", true} /* Arabic-Indic three */,
        {"\xC2\xBD", true} /* one half */,
        {"\xE2\x85\xA7", true} /* Roman numeral eight */,
        {"\xFF", false} /* not UTF-8 */,
    };
    // The rule is about Unicode number characters, not about what a parser could read: signs,
    // points and spaces fail, while fractions and Roman numerals pass. Empty text has no character
    // that could fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utility::IsNumeric(c.text), c.numeric);
    }
}

TEST(Utility, NearlyEqualMasksAndNames) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Unlike with ==, NaN matches NaN here.
    EXPECT_TRUE(Utility::DoubleOrFloatNearlyEqual(nan, nan, 1e-5));
    EXPECT_TRUE(Utility::DoubleOrFloatNearlyEqual(1.0, 1.0 + 1e-9, 1e-5));
    EXPECT_FALSE(Utility::DoubleOrFloatNearlyEqual(1.0, 1.1, 1e-5));
    EXPECT_FALSE(Utility::DoubleOrFloatNearlyEqual(0.0, 1e-300, 1e-5))
        << "zero only matches denormal-close values";
    // 1e-320 lies below the smallest normal double, about 2.2e-308, while the 1e-300 above is
    // still a normal number.
    EXPECT_TRUE(Utility::DoubleOrFloatNearlyEqual(0.0, 1e-320, 1e5));

    EXPECT_TRUE(Utility::IsLayerInLayerMask(0b1000, 3));
    EXPECT_FALSE(Utility::IsLayerInLayerMask(0b1000, 2));
    // 35 - 32 = 3, the bit that is set in the mask.
    EXPECT_TRUE(Utility::IsLayerInLayerMask(0b1000, 35)) << "layers wrap at 32";
    // -1 has all 32 bits set, so the sign bit has to work as layer 31.
    EXPECT_TRUE(Utility::IsLayerInLayerMask(-1, 31));

    struct Info {
        int Money = 0;
    } info;
    Info* ptr = &info;
    // The macro yields just the last member name, whether it is reached by a dot or an arrow.
    EXPECT_EQ(KNOT_VARIABLE_NAME(info.Money), "Money");
    EXPECT_EQ(KNOT_VARIABLE_NAME(ptr->Money), "Money");
    // The text must end in a member access; a bare name or a longer expression throws.
    EXPECT_THROW(Utility::MemberNameOf("Money"), std::bad_cast);
    EXPECT_THROW(Utility::MemberNameOf("info.Money + 1"), std::bad_cast);
}

TEST(Utility, EnumSuccessorWrapsInValueOrder) {
    EXPECT_EQ(Extensions::Next(Fruit::Apple), Fruit::Pear);
    EXPECT_EQ(Extensions::Next(Fruit::Pear), Fruit::Plum);
    EXPECT_EQ(Extensions::Next(Fruit::Plum), Fruit::Apple);
    // 4 lies between Apple (2) and Pear (5), but it is not rounded up to Pear.
    EXPECT_EQ(Extensions::Next(static_cast<Fruit>(4)), Fruit::Apple) << "an unlisted value gives the first";
}

TEST(Utility, NearestPositionPrefersTheEarlierOnTies) {
    std::vector<Vec2> pos{{0, 0}, {2, 0}, {-2, 0}};
    EXPECT_EQ(Utility::findNearestHexPos(pos, {1.9f, 0}), (Vec2{2, 0}));
    // Both positions are 1 away from the origin, so the order in the list decides.
    EXPECT_EQ(Utility::findNearestHexPos({{1, 0}, {-1, 0}}, {0, 0}), (Vec2{1, 0}));
    EXPECT_THROW(Utility::findNearestHexPos({}, {0, 0}), std::out_of_range);

    // The helper takes any type with this one method, so no real grid is needed. Cell (0, 1) has
    // its centre at (0.5, 1.5).
    struct Grid {
        Vec3 GetCellCenterWorld(Vec3Int c) const { return {c.x + 0.5f, c.y + 0.5f, 0}; }
    };
    auto cells = Utility::GetGridRealWorldPos(Grid{}, {0, 0, 0}, {2, 3, 0});
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells[1], (Vec2{0.5f, 1.5f})) << "y runs in the inner loop";
}

// An orthographic size of 8 makes the view 16 units high, so 960 pixels give 60 per unit and a
// width of 9 units. The camera stands at (1, 2), which is therefore the world point under the
// centre pixel (270, 480).
class ScreenUtility : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto* go = GameObject::Create("cam");
        // Helpers that are not handed a camera find it by this tag.
        go->tag = kTagMainCamera;
        go->transform().SetPosition({1, 2, -10});
        cam = go->AddComponent<Camera>();
        cam->orthographicSize = 8;
        Screen::Set(540, 960);
    }
    Camera* cam = nullptr;
};

TEST_F(ScreenUtility, PointerAndGuiConversions) {
    ScriptedInput script;
    Input::SetSource(&script);
    script.PointerMove({270, 480});
    Frames(1);
    EXPECT_EQ(Utility::GetInputMousePosWorldPos(), (Vec2{1, 2}));
    EXPECT_EQ(Utility::GetCenterOfScreen(), (Vec2{1, 2}));
    // The view centre is at y = 2 and half its height is 8, so y = 10 is the top edge. GUI
    // coordinates count down from the top, hence 0.
    Vec2 gui = Utility::WorldToGUIPoint({1, 10, 0});  // the top edge of the view
    EXPECT_NEAR(gui.x, 270, 1e-3f);
    EXPECT_NEAR(gui.y, 0, 1e-3f);
}

TEST_F(ScreenUtility, OffscreenMarginsAreInclusive) {
    // The camera is at z = -10, so a depth of 10 gives a point on the plane z = 0. Pixel 520 is
    // exactly 20 from the right edge.
    Vec3 edgeRight = cam->ScreenToWorldPoint({540 - 20, 480, 10});
    EXPECT_TRUE(Utility::IsObjectOffscreen(*cam, edgeRight, 30, 20)) << "exactly on the side margin";
    Vec3 inside = cam->ScreenToWorldPoint({540 - 21, 480, 10});
    EXPECT_FALSE(Utility::IsObjectOffscreen(*cam, inside, 30, 20));
    // A margin of -5 moves the limit out to pixel 545, so 520 now counts as on screen.
    EXPECT_FALSE(Utility::IsObjectOffscreen(*cam, edgeRight, 30, -5)) << "a negative margin lies outside";
}

TEST_F(ScreenUtility, AspectRatioAndScreenFitting) {
    float portrait = Utility::GetScreenAspectRatio();
    Screen::Set(960, 540);
    // Turning the screen on its side must not change the ratio.
    EXPECT_FLOAT_EQ(Utility::GetScreenAspectRatio(), portrait);
    // The fitting checks below rely on the portrait view again.
    Screen::Set(540, 960);

    auto* go = GameObject::Create("mask");
    go->transform().SetLocalScale({3, 3, 7});
    Utility::ResizeSpriteToScreen(nullptr, go->transform());
    EXPECT_EQ(go->transform().localScale(), (Vec3{3, 3, 7})) << "no sprite, no change";
    Sprite sprite{"mask", {2, 4}};
    Utility::ResizeSpriteToScreen(&sprite, go->transform());
    // The view is 9 by 16 units and the sprite 2 by 4, so the scale becomes 4.5 by 4. The old z
    // scale of 7 is replaced by 1.
    EXPECT_NEAR(go->transform().localScale().x, 16.0f * 540 / 960 / 2, 1e-4f);
    EXPECT_NEAR(go->transform().localScale().y, 16.0f / 4, 1e-4f);
    EXPECT_EQ(go->transform().localScale().z, 1);

    // The sides give 2/4 = 0.5 and 4/6, about 0.67; the smaller one is the result.
    EXPECT_FLOAT_EQ(Utility::GetResizeCoeWithoutLosingAspectRatio({2, 4}, {4, 6}), 0.5f);
    go->transform().SetLocalScale({2, 4, 0.5f});
    // The result is the reciprocal on each axis, so multiplying it by the scale (2, 4, 0.5) gives
    // 1 everywhere.
    EXPECT_EQ(Utility::GetChildFixedScaleThatWontChangesWhenParentScaleChanges(nullptr, go->transform()),
              (Vec3{0.5f, 0.25f, 2}));
}

TEST_F(ScreenUtility, GuiRectEnclosesTheRenderer) {
    // Fixed bounds centred on the view with half sizes of 1 unit, so the box should cover 120 by
    // 120 pixels with its corner at (210, 420).
    struct Box : Renderer {
        Bounds bounds() const override { return {{1, 2, 0}, {1, 1, 0}}; }
    };
    auto* go = GameObject::Create("box");
    // Without a renderer there is nothing to enclose, and the result is an empty rectangle.
    EXPECT_EQ(Utility::GUIRectWithObject(*go), Rect{});
    go->AddComponent<Box>();
    Rect r = Utility::GUIRectWithObject(*go);
    float pxPerUnit = 960.0f / 16;
    EXPECT_NEAR(r.width, 2 * pxPerUnit, 1e-2f);
    EXPECT_NEAR(r.height, 2 * pxPerUnit, 1e-2f);
    EXPECT_NEAR(r.x, 270 - pxPerUnit, 1e-2f);
    EXPECT_NEAR(r.y, 480 - pxPerUnit, 1e-2f);
}

TEST_F(ScreenUtility, AudioSourceSettingsAreCopied) {
    AudioMixer& mixer = AudioSystem::Get().mixer();
    auto* go = GameObject::Create("sources");
    auto* from = go->AddComponent<AudioSource>();
    from->clip = AudioClip::Create("click", 1, AudioSystem::kSampleRate, std::vector<float>(16));
    from->mute = true;
    from->volume = 0.25f;
    from->pitch = 1.5f;
    from->playOnAwake = false;
    from->loop = true;
    from->outputAudioMixerGroup = &mixer.AddGroup("SFX", mixer.master());
    auto* to = go->AddComponent<AudioSource>();
    Utility::CopyAudioSourceParams(*from, *to);
    EXPECT_EQ(to->clip, from->clip);
    EXPECT_EQ(std::tuple(to->mute, to->volume, to->pitch, to->playOnAwake, to->loop),
              std::tuple(true, 0.25f, 1.5f, false, true));
    // Compared by address: both sources must feed the same mixer group, not two alike.
    EXPECT_EQ(to->outputAudioMixerGroup.get(), from->outputAudioMixerGroup.get());
}

TEST(UtilityDevice, IdentifiersByPlatform) {
    {
        // The inner block ends this engine before the next one is built. The fixed development id
        // must not carry over to it.
        Engine engine({.dev = true});
        EXPECT_EQ(Utility::GetDeviceID(), "test29");
        EXPECT_TRUE(Utility::IsEditorOrPC());
    }
    // Outside development the id is a seven-digit number, and the second call has to return the
    // same one instead of drawing again.
    Engine engine({.seed = 3});
    std::string id = Utility::GetDeviceID();
    ASSERT_EQ(id.size(), 7u);
    EXPECT_TRUE(Utility::IsNumeric(id));
    EXPECT_GE(std::stoi(id), 1000000);
    EXPECT_LE(std::stoi(id), 9999998);
    EXPECT_EQ(Utility::GetDeviceID(), id) << "stable for the process";
    EXPECT_FALSE(Utility::IsRunningBlueStacks());
}

TEST(UtilityDevice, SceneNamesFollowTheBuildList) {
    Engine engine;
    // The names come from the paths without folder and extension, in list order. The scenes are
    // never loaded, so their builders can stay empty.
    engine.sceneManager().SetBuildList(
        {{"content/scenes/Splash.json", {}}, {"content/levels/1-Start.json", {}}});
    EXPECT_EQ(Utility::GetAllSceneNames(), (std::vector<std::string>{"Splash", "1-Start"}));
}

}  // namespace
}  // namespace knot
