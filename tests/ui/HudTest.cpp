/*
 * Drives the in-level HUD and its tutorial aids through real frames: repeated-try and slow-player
 * hints, button visibility and colours, the tap-to-start panel, the off-screen arrow, the
 * rope-count lesson and the looping hand. Tests using `BootAt` start a fresh engine on an emptied
 * data folder, step it with `Frames` or `Seconds`, then read the HUD's public state. `pageLevels`
 * and `onBuild` have to be set before `BootAt`, because the level builder reads them while the
 * scene loads. `UntilPlaying` separates the starting phase from play, and some aids stay hidden
 * until play begins.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "content/ui/Tutorials.h"
#include "content/ui/UiStyle.h"
#include "engine/gui/Image.h"
#include "engine/gui/RectTransform.h"
#include "engine/render/ParticleSystem.h"
#include "skins/SkinManager.h"
#include "ui/ArrowPointer.h"
#include "ui/HowTo.h"
#include "ui/HowToRopeCount.h"
#include "ui/LevelPagesFixture.h"

namespace knot::test {
namespace {

// Both helpers read the state in the hierarchy, so a hint under an inactive parent counts as not
// shown. They go through the current `UIGameHud::Instance`, so they keep working after a reset or
// a level change.
class Hud : public LevelPagesTest {
  protected:
    bool HintShown() { return Active(hud().TipHowTo); }
    bool Dimmed() { return Active(hud().tipHowToDimed); }
};

// Starts of one level in a row count as tries; a hint shows on the third
// try, and the second kind only on a fourth try of another level.
TEST_F(Hud, RepeatedTriesHintOnceEachAndNotTwiceInOneLevel) {
    BootAt(5);
    UntilPlaying();
    EXPECT_FALSE(HintShown());
    ResetAndWait();
    UntilPlaying();
    Frames(1);
    EXPECT_FALSE(HintShown()) << "second try";
    ResetAndWait();
    UntilPlaying();
    Frames(1);
    // The count is a static member, so it carries over the resets, each of which builds a new
    // `LevelManager`.
    EXPECT_EQ(LevelManager::ThisLevelPlayedCount, 3);
    EXPECT_TRUE(HintShown()) << "third try";
    EXPECT_TRUE(Dimmed()) << "the first hint of the installation comes with the backdrop";
    EXPECT_TRUE(Prefs::HasKey("TipHowToShowen"));
    // Six seconds outlast the five after which an undimmed hint goes by itself, so a hint still
    // showing here has no such timer.
    Seconds(6);
    EXPECT_TRUE(HintShown()) << "the dimmed hint waits for the player";

    ResetAndWait();
    UntilPlaying();
    Frames(1);
    EXPECT_FALSE(HintShown()) << "fourth try, but of the level the last hint showed in";

    GoTo("6");
    // Arriving by `GoTo` is the first try of level 6, so the first reset makes the second.
    for (int tries = 2; tries <= 4; ++tries) {
        ResetAndWait();
        UntilPlaying();
        Frames(1);
        EXPECT_EQ(HintShown(), tries == 4) << "try " << tries << " of level 6";
    }
    EXPECT_TRUE(Prefs::HasKey("TipHowToShowen_SecondTime"));
    EXPECT_FALSE(Dimmed());
    Seconds(5.1);
    EXPECT_FALSE(HintShown()) << "later hints go by themselves after 5 s";

    GoTo("7");
    // Running to the fifth try passes both counts that brought a hint before, the third and the
    // fourth.
    for (int tries = 2; tries <= 5; ++tries) {
        ResetAndWait();
        UntilPlaying();
        Frames(1);
        EXPECT_FALSE(HintShown()) << "both repeated-tries hints are spent; try " << tries;
    }
}

// The slow-player hints count real time from the start of play, wait while
// the tips page is open, and never show twice in one level.
TEST_F(Hud, SlowPlayerHintsWaitForTheTipsPageAndForAnotherLevel) {
    BootAt(5);
    // Slow motion must not stretch the wait: it runs on real time.
    Seconds(14.8);
    // This proves the premise: with the game clock at under half speed, a wait on game time would
    // be far from over after 14.8 real seconds. The next 0.4 s bring the total to 15.2, so the two
    // checks bracket the 15-second mark.
    EXPECT_LT(Time::timeScale, 0.5);
    EXPECT_FALSE(HintShown());
    Seconds(0.4);
    EXPECT_TRUE(HintShown());
    EXPECT_TRUE(Prefs::HasKey("TipHowToShowenForTooSlow"));
    // The hint is closed by hand and play goes on to about 25.2 s, past the 24-second mark, so
    // only the one-hint-per-level rule can keep the second hint away.
    hud().ShowTipHowTo(false);
    Seconds(10);
    EXPECT_FALSE(HintShown()) << "the 24-second hint does not come in the level of the 15-second one";

    GoTo("6");
    tips().ShowHide(true);
    Seconds(25);
    EXPECT_FALSE(HintShown()) << "not while the tips page is open";
    // The time spent on the tips page still counts: 25 s have passed, so the hint comes on the
    // very next frame after closing. The page holds back the showing, not the clock.
    tips().ShowHide(false);
    Frames(1);
    EXPECT_TRUE(HintShown());
    EXPECT_TRUE(Prefs::HasKey("TipHowToShowenForTooSlow_SecondTime"));
}

TEST_F(Hud, NoHintWithoutATipOrATipButtonOrWithTheAllowanceSpent) {
    struct Case {
        const char* why;
        int at;
        PageLevel level;
        bool tipButton;
    };
    const Case cases[] = {
        {"the level has no tip", 5, {.hasTip = false}, false},
        {"no rope left to draw", 5, {.ropes = 0}, true},
        {"the first level shows no tip button to point at", 1, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case replaces the whole entry, so the zero ropes of one case don't leak into the
        // next. The entry applies to level 5 only; the case that boots level 1 plays with the
        // default `PageLevel`.
        pageLevels["5-Five"] = c.level;
        BootAt(c.at);
        // Long enough to pass both the 15-second and the 24-second marks.
        Seconds(26);
        EXPECT_FALSE(HintShown());
        EXPECT_EQ(hud().tipButtonImage->gameObject().activeInHierarchy(), c.tipButton);
        EXPECT_EQ(hud().tipButton->activeInHierarchy(), c.tipButton) << "the whole button, not just its face";
        EXPECT_FALSE(Prefs::HasKey("TipHowToShowenForTooSlow"));
    }
}

TEST_F(Hud, TheFirstLevelHidesItsButtonsInEveryFrame) {
    BootAt(1);
    UntilPlaying();
    for (const Ref<GameObject>& b : {hud().backButton, hud().resetButton, hud().tipButton}) {
        // Switching the button on by force and finding it off one frame later shows that the HUD
        // hides it again during play, not just once at the start.
        b->SetActive(true);
        Frames(1);
        EXPECT_FALSE(b->activeSelf()) << b->name;
    }
}

TEST_F(Hud, CountsTheRopesLeftAndTintsItsButtons) {
    BootAt(5);
    EXPECT_EQ(hud().ropesCount->text, "2");
    // The count is changed behind the HUD's back, without drawing a rope, so the text has to
    // follow the manager by itself within a frame.
    level()->CurrentRopeManager->RopeCount = 1;
    Frames(1);
    EXPECT_EQ(hud().ropesCount->text, "1");

    const Color tint{0.2f, 0.3f, 0.5f, 1};
    hud().SetButtonColors(tint);
    EXPECT_EQ(hud().resetButtonImage->color, tint);
    if (!SkinManager::Instance) GameObject::Create("Skins")->AddComponent<SkinManager>();
    SkinManager::Instance->SetCurrentSkinAndUse(Skins::WhiteCharacter);
    hud().SetButtonColors(tint);
    for (const Ref<Image>& im : {hud().backButtonImage, hud().resetButtonImage, hud().tipButtonImage}) {
        // The white skin lifts each colour channel by 0.4: 0.2, 0.3 and 0.5 become 0.6, 0.7 and
        // 0.9.
        EXPECT_NEAR(im->color.r, 0.6f, 1e-6f);
        EXPECT_NEAR(im->color.g, 0.7f, 1e-6f);
        EXPECT_NEAR(im->color.b, 0.9f, 1e-6f);
        EXPECT_EQ(im->color.a, 1.0f) << "the opacity stays";
    }

    // The glyphs stay white on a mid face and turn deep once the face is too
    // pale for them, as snow makes it, and the white skin on top of snow. On
    // the hell weather's dark face the ink outline gives way to a light rim,
    // and comes back on the next sky.
    ASSERT_FALSE(hud().buttonIcons.empty());
    // Weighted brightness from 0 to 1. The skies give about 0.82 for snow, 0.50 for sunny, 0.29
    // for `tint` and 0.22 for hell; the white skin's 0.4 lifts hell to about 0.62. The cases below
    // thus expect dark glyphs from 0.62 up, white ones from 0.50 down, and the light rim at 0.29
    // and below.
    auto lightness = [](Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
    const Color ink = ui::Palette::Ink;  // the outline the layout draws
    const Color snow{0.72f, 0.83f, 0.98f, 1};
    const Color hell{0.28f, 0.2f, 0.22f, 1};
    const Color sunny{0.23f, 0.54f, 0.83f, 1};
    // `white` expects white glyphs and `rim` a light outline. The order matters, as the same
    // images are recoloured each time: hell after snow checks that glyphs return to white, and the
    // closing sunny case that the outline returns to ink.
    for (auto [skin, sky, white, rim] :
         {std::tuple{Skins::Default, sunny, true, false}, std::tuple{Skins::Default, snow, false, false},
          std::tuple{Skins::WhiteCharacter, snow, false, false}, std::tuple{Skins::Default, hell, true, true},
          std::tuple{Skins::WhiteCharacter, hell, false, false}, std::tuple{Skins::Default, tint, true, true},
          std::tuple{Skins::Default, sunny, true, false}}) {
        SkinManager::Instance->SetCurrentSkinAndUse(skin);
        hud().SetButtonColors(sky);
        // The face is read back from the button instead of taken from `sky`, because the skin may
        // have lightened it.
        const float face = lightness(hud().tipButtonImage->color);
        for (const Ref<Image>& glyph : hud().buttonIcons)
            if (white)
                EXPECT_EQ(glyph->color, Color::White()) << ToString(skin);
            else
                EXPECT_GT(face, 2.5f * lightness(glyph->color)) << ToString(skin);
        for (const Ref<Image>& button : {hud().backButtonImage, hud().resetButtonImage, hud().tipButtonImage})
            if (rim)
                EXPECT_GT(lightness(button->sprite.outlineColor), 2.5f * face) << ToString(skin);
            else
                EXPECT_EQ(button->sprite.outlineColor, ink) << ToString(skin);
    }
}

// The first level after launch waits behind the tap-to-start panel; the
// panel's start button begins the play.
TEST_F(Hud, TapToStartPanelStartsThePlay) {
    // The engine is set up by hand because `BootAt` calls `OnLevelStartStuff` itself and would
    // leave the waiting state this test needs to see.
    engine = std::make_unique<Engine>(EngineOptions{.dataDir = data.path(), .logToFile = false});
    std::vector<BuildScene> build{{"content/scenes/MainScene.json", BuildMainScene}};
    build.push_back({"content/levels/1-First.json", PageLevelBuilder("1-First")});
    engine->sceneManager().SetBuildList(std::move(build));
    engine->sceneManager().LoadScene("MainScene");
    ASSERT_LT(FramesUntil([&] { return level() && level()->waitingForTap; }), 100);
    Frames(1);
    EXPECT_TRUE(hud().IsTapToStartContainerVisible());
    EXPECT_TRUE(Active(hud().tapToStartButton));
    EXPECT_FALSE(Active(hud().tapToStartexitButton)) << "the first level offers no way out";
    hud().tapToStartButton->GetComponent<Button>()->onClick.Invoke();
    Frames(1);
    EXPECT_FALSE(hud().IsTapToStartContainerVisible());
    EXPECT_FALSE(level()->waitingForTap);
}

TEST_F(Hud, ArrowPointsAtAnOffScreenTargetUntilItComesNear) {
    GameObject* far = nullptr;
    GameObject* near = nullptr;
    ArrowPointer* farArrow = nullptr;
    ArrowPointer* nearArrow = nullptr;
    onBuild = [&](const std::string&) {
        far = GameObject::Create("FarTarget");
        far->transform().SetPosition({0, 30, 0});
        farArrow = CreateArrowPointer(&far->transform());
        // 540 x 960 screen, 96 pixels a unit: 1.3 units from the top edge is
        // inside the full 400-pixel margin but outside the relaxed 300 one.
        near = GameObject::Create("NearTarget");
        // This puts the target at y = 1.5, which is 3.5 units or 336 pixels below the top edge.
        // That lies between 300 and 400, so the two margins disagree about it.
        near->transform().SetPosition({0, 5 - 3.5f, 0});
        nearArrow = CreateArrowPointer(&near->transform());
    };
    BootAt(5);
    Frames(1);
    EXPECT_FALSE(farArrow->canvas->isActiveAndEnabled()) << "hidden until the play begins";
    UntilPlaying();
    Frames(1);
    ASSERT_TRUE(farArrow->canvas->isActiveAndEnabled());
    // The arrow's position is in screen pixels: x = 270 is the middle of the 540-pixel width. The
    // target is straight above, so the direction back to the centre is straight down, or 270
    // degrees.
    Vec3 at = farArrow->arrow->transform().position();
    EXPECT_NEAR(at.x, 270, 1);
    EXPECT_NEAR(at.y, 960 - 400, 1) << "capped at the top margin";
    EXPECT_NEAR(farArrow->arrow->transform().localRotationZ(), 270, 0.5f) << "from the target to the centre";
    EXPECT_TRUE(nearArrow->disabled);
    EXPECT_FALSE(nearArrow->canvas->isActiveAndEnabled()) << "never shown for a target that starts near";

    far->transform().SetPosition({0, 0, 0});
    Frames(1);
    EXPECT_TRUE(farArrow->disabled);
    EXPECT_FALSE(farArrow->canvas->isActiveAndEnabled());
    // `disabled` is one-way: once the target has come near, moving it far off again must not bring
    // the arrow back.
    far->transform().SetPosition({0, 30, 0});
    Frames(2);
    EXPECT_FALSE(farArrow->canvas->isActiveAndEnabled()) << "gone for good";
}

// The lesson runs once per run of the game; knobs come back as they were.
TEST_F(Hud, RopeCountLessonBlocksTheKnobsOnce) {
    GameObject* hidden = nullptr;
    HowToRopeCount* lesson = nullptr;
    onBuild = [&](const std::string&) {
        lesson = CreateHowToRopeCount();
        // A fifth knob, switched off before the lesson starts, beside the four nails of the
        // level's two ropes. If the lesson switched on all knobs at its end, the later count would
        // be five.
        hidden = &RopeTemplates::CreateNail({0, -4})->gameObject();
        hidden->SetActive(false);
    };
    BootAt(5);
    Frames(1);
    EXPECT_FALSE(Active(lesson->blackBack));
    UntilPlaying();
    Frames(1);
    EXPECT_TRUE(Active(lesson->blackBack));
    EXPECT_TRUE(Active(lesson->CircleMask));
    EXPECT_TRUE(Active(lesson->textAndroid));
    // Passing `true` includes inactive objects; without it the search would skip the very knobs
    // the lesson has hidden, and the loop would check nothing.
    for (Connectable* knob : FindObjectsOfType<Connectable>(true))
        EXPECT_FALSE(knob->gameObject().activeSelf());
    Seconds(4.1);
    EXPECT_FALSE(Active(lesson->blackBack));
    EXPECT_FALSE(hidden->activeSelf()) << "a knob hidden before the lesson stays hidden";
    EXPECT_EQ(FindObjectsOfType<Connectable>(false).size(), 4u);

    // `onBuild` runs again for level 6, so `lesson` and `hidden` now point at that level's new
    // objects. A lesson that stays away therefore shows that the memory of it outlives the level.
    GoTo("6");
    UntilPlaying();
    Frames(2);
    EXPECT_FALSE(Active(lesson->blackBack)) << "once per run";
    EXPECT_EQ(FindObjectsOfType<Connectable>(false).size(), 4u);
}

// The hand loops at real speed even when the game is almost frozen.
TEST_F(Hud, TutorialHandLoopsBetweenTheKnobsInRealTime) {
    HowTo* howTo = nullptr;
    onBuild = [&](const std::string&) {
        // `onBuild` is called after the builder has filled `TipRopes`, so the first rope's nails
        // exist here. They stand at (-2, 2.5) and (2, 2), the `start` and `end` used below.
        auto* lm = FindObjectOfType<LevelManager>(true);
        howTo = CreateHowTo(lm->TipRopes[0].StartCon.get(), lm->TipRopes[0].EndCon.get(), 1);
    };
    BootAt(5);
    Frames(1);
    auto hand = [&] { return howTo->hand->transform().position().xy(); };
    const Vec2 start{-2, 2.5f}, end{2, 2};
    EXPECT_NEAR(Vec2::Distance(hand(), start), 0, 1e-4f);
    // From here real time and game time differ widely. The hand must be at the end knob after 1.5
    // real seconds and back near the start after 2.
    TimeManager::Instance->SetBaseTime(TimeTypes::AlmostFreeze, -1, true);
    Seconds(0.9);
    EXPECT_GT(howTo->lineParticle->particleCount(), 0) << "the trail follows the hand";
    Seconds(0.6);
    EXPECT_NEAR(Vec2::Distance(hand(), end), 0, 1e-3f);
    Seconds(0.5);
    EXPECT_LT(Vec2::Distance(hand(), start), 0.1f) << "back at the start for the next pass";
}

}  // namespace
}  // namespace knot::test
