/*
 * Plays small, hand-built levels through the flow fixture and checks what their level scripts do
 * to time, camera, knobs and intro objects. A test registers a builder under a scene name in
 * levelContent, starts the game, steps it frame by frame and reads the state back through Refs
 * that the builder filled. The builder runs again when a level is reset, so those Refs then point
 * into the new level. Frames are counted at 60 to the second of real time, which is how the waits
 * below are derived, while game time may be almost frozen.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "characters/CharacterC.h"
#include "characters/CharacterTemplates.h"
#include "characters/Ragdoll.h"
#include "characters/RagdollPart.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/gui/Canvas.h"
#include "engine/gui/CanvasScaler.h"
#include "engine/gui/RectTransform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Joint2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/CameraFollow.h"
#include "engine/render/SpriteRenderer.h"
#include "flow/FlowFixture.h"
#include "flow/scripts/Level1000C.h"
#include "flow/scripts/Level1002C.h"
#include "flow/scripts/Level1C.h"
#include "flow/scripts/Level3C.h"
#include "flow/scripts/Level4C.h"
#include "flow/scripts/LevelDemonC.h"
#include "flow/scripts/LevelScript.h"
#include "flow/scripts/Mision1C.h"
#include "rope/Connectable.h"
#include "rope/RopeManager.h"
#include "rope/RopeTemplates.h"

namespace knot::test {
namespace {

// Shared helpers for building a level's minimum content. They have to run inside a levelContent
// builder, because the objects they create belong to the level being loaded.
class LevelScriptTest : public FlowTest {
  protected:
    // Gives the level a rope manager with a set number of ropes still to draw. A count above zero
    // keeps the drawing phase open; tests later set RopeCount to 0 to stand for the last rope
    // being drawn, without making a rope.
    static RopeManager* Ropes(LevelManager& lm, int count) {
        auto* rm = GameObject::Create("RopeManager")->AddComponent<RopeManager>();
        rm->RopeCount = count;
        rm->RopePrefab = RopeTemplates::RopePrefab();
        lm.CurrentRopeManager = rm;
        return rm;
    }
    // Makes an empty object at height y, for scripts that read nothing but a position from a
    // Transform.
    static Transform* Marker(const char* name, float y) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition({0, y, 0});
        return &go->transform();
    }
    // True while the level is in its drawing phase. The null check matters during a reset or an
    // exit, when the wait loops poll this and there may be no level at all.
    bool Drawing() { return level() && level()->LevelState() == LevelStates::PlayingSuperSlowTime; }
};

// Level 1: a fall slowed by the script into the drawing phase.
class Level1Test : public LevelScriptTest {
  protected:
    // A boy falling from `fromY` with the slowdown from 0 to -3; a ledge at
    // `ledgeY` stops him when given.
    void Build(float fromY, std::optional<float> ledgeY = {}) {
        // fromY and ledgeY are captured by value because Build has returned long before the level
        // loads, and a reset loads it once more. A capture by reference would dangle.
        levelContent["1-First"] = [this, fromY, ledgeY](LevelManager& lm) {
            Ropes(lm, 1);
            CharacterC* boy =
                CharacterTemplates::CreateCharacter({CharacterTemplates::Look::Boy, {0, fromY}});
            // With the ledge at 1.2 the boy comes to rest above the StartSlowing marker at 0, so
            // the slowdown never begins. Without a ledge he falls through all three markers.
            if (ledgeY) {
                auto* ledge = GameObject::Create("Ledge");
                ledge->transform().SetPosition({0, *ledgeY, 0});
                ledge->AddComponent<BoxCollider2D>()->SetSize({6, 0.4f});
            }
            auto* script = GameObject::Create("Level1")->AddComponent<Level1C>();
            // The slowdown runs from 0 down to -3, a distance of 3, which the first test reads
            // back from the script. The camera marker at -2 lies between the two, so the camera
            // lets go before the freeze height is reached.
            script->startSlowing = Marker("StartSlowing", 0);
            script->startSlowingfreeze = Marker("Freeze", -3);
            script->virtualCamOffPoint = Marker("CamOff", -2);
            script->ragdolls = {boy->Ragdoll_};
            // The script gets the boy's bodies as a flat list, so they are collected from his
            // whole hierarchy and not just from the root.
            for (Rigidbody2D* rb : boy->gameObject().GetComponentsInChildren<Rigidbody2D>())
                script->rigids.push_back(rb);
            script->maxVelocityMag = 6;
            script->howto = GameObject::Create("HowTo");
            auto voice = [](const char* name) {
                auto* source = GameObject::Create(name)->AddComponent<AudioSource>();
                // 48000 * 3 silent samples at 48000 per second last 3 s. The boy's scream starts
                // about 0.5 s into the fall and is still checked at about 1.5 s, so a much shorter
                // clip would have ended and isPlaying would be false.
                source->clip = AudioClip::Create(name, 1, 48000, std::vector<float>(48000 * 3));
                // Off, so that isPlaying can turn true through the script alone and not through
                // loading the level.
                source->playOnAwake = false;
                return source;
            };
            script->boyScreamSound = voice("BoyScream");
            script->girlScreamSound = voice("GirlScream");
            // The follow component sits on the level's own camera, and the script receives it as
            // virtualCam. The test can therefore see both the component being disabled and the
            // height at which the camera stopped.
            auto* follow = lm.Camera_->gameObject().AddComponent<CameraFollow>();
            follow->target = &boy->Ragdoll_->Pelvis->transform();
            script->virtualCam = follow;
            lm1 = script;
        };
    }
    // Filled anew on each load. It reads as null once the script is destroyed, and the tests use
    // that to tell the old level from the next one.
    Ref<Level1C> lm1;
};

// Follows one whole fall, then a replay in the same run. The first play has a minimum duration in
// game time that the replay has already passed, so the two reach the drawing phase by different
// conditions.
TEST_F(Level1Test, TheFallTakesOverTimeAndEndsInTheDrawingPhase) {
    Build(26);
    StartPlaying();
    Frames(2);
    EXPECT_FALSE(level()->AutoTimeSlow);
    EXPECT_FALSE(tm().autoLerpToBase);
    EXPECT_FALSE(lm1->howto->activeSelf());
    EXPECT_FLOAT_EQ(lm1->disfrompoint1toPointFreez, 3);
    // The boy screams half a second into the fall, the girl a second later.
    auto screaming = [&] {
        return std::pair{lm1->boyScreamSound->isPlaying(), lm1->girlScreamSound->isPlaying()};
    };
    EXPECT_EQ(screaming(), std::pair(false, false));
    // Together with the 2 frames above this makes 32 frames, about 0.53 s, just past the boy's
    // half second. The 60 below bring it to 92 frames, about 1.53 s, just past the girl's cue.
    Frames(30);
    EXPECT_EQ(screaming(), std::pair(true, false));
    Frames(60);
    EXPECT_EQ(screaming(), std::pair(true, true));
    // The cap on the fall keeps it above 4 s of game time.
    float slowest = 1;
    // FramesUntil yields the number of frames it took, and reaching the limit counts as failure.
    // 1500 frames are 25 s of real time, a generous limit because the fall itself slows the game
    // down.
    int n = FramesUntil(
        [&] {
            slowest = std::min(slowest, static_cast<float>(Time::timeScale));
            return Drawing();
        },
        1500);
    ASSERT_LT(n, 1500);
    EXPECT_GT(Time::time - gm().mainSceneLoadTime, 4);
    EXPECT_EQ(gm().GameState(), GameStates::Playing) << "not judged before a rope is drawn";
    EXPECT_LT(Time::timeScale, 0.001);
    EXPECT_TRUE(tm().autoLerpToBase) << "handed back at phase 2";
    EXPECT_EQ(tm().GetBaseTimeScaleType(), TimeTypes::AlmostFreeze);
    EXPECT_TRUE(lm1->howto->activeSelf());
    EXPECT_FALSE(lm1->virtualCam->enabled()) << "the camera stops following near the bottom";
    EXPECT_NEAR(level()->Camera_->transform().position().y, -2, 1) << "it followed the fall down";

    // A replay in the same run: the 4 s are long past, so the drawing phase
    // comes as soon as the time scale drops below 0.001.
    gm().ResetLevel();
    // Waits until the replayed level exists, has its script and is not yet drawing. Without this
    // the loop below could see the finished level's drawing phase and stop at once with nothing
    // measured.
    ASSERT_LT(FramesUntil([&] { return level() && !Drawing() && lm1; }, 100), 100);
    // Holds the first frame on which the scale was under 0.001, with -1 for not yet. The loop goes
    // on to the drawing phase, so n - below is the delay between the two.
    int below = -1;
    n = 0;
    while (!Drawing() && n < 1500) {
        Frames(1);
        ++n;
        if (below < 0 && Time::timeScale < 0.001) below = n;
    }
    ASSERT_TRUE(Drawing());
    ASSERT_GE(below, 0);
    // The physics step shrinks with the time scale, so steps stay about 0.02 s of real time apart.
    // A frame is 1/60 s, about 0.0167 s, so the next step falls within two frames.
    EXPECT_LE(n - below, 2) << "within a physics step of the drop";
}

// The counterpart of the fall: 10 s of real time go by, but the boy rests on the ledge and the
// script must leave the scale at 1 and keep its hold on autoLerpToBase.
TEST_F(Level1Test, ARagdollThatNeverFallsNeverReachesTheDrawingPhase) {
    Build(3, 1.2f);
    StartPlaying();
    Frames(600);
    EXPECT_EQ(level()->LevelState(), LevelStates::StartingScene);
    EXPECT_NEAR(Time::timeScale, 1, 1e-6) << "the script holds normal time until the fall slows";
    EXPECT_FALSE(lm1->howto->activeSelf());
    EXPECT_FALSE(tm().autoLerpToBase);

    // Leaving before phase 2 hands the pull-back to the base time back, or
    // every later level would keep any slowdown for good.
    gm().ExitLevel();
    // The flag is checked after the script has gone, since leaving the level is what has to
    // trigger the hand-back here; phase 2 was never reached.
    ASSERT_LT(FramesUntil([&] { return !lm1; }, 100), 100);
    EXPECT_TRUE(tm().autoLerpToBase);
}

// The slowdown when the last rope is drawn.
TEST_F(LevelScriptTest, LastRopeSlowdowns) {
    // AddComponent is a template, so the script type cannot be stored as data; add wraps the call
    // instead. scale is the slowdown's target and hold its pause in seconds of real time.
    struct Case {
        const char* name;
        std::function<Component*(GameObject*)> add;
        float scale, hold;
    };
    const Case cases[] = {
        {"Level1000C", [](GameObject* go) -> Component* { return go->AddComponent<Level1000C>(); }, 0.2f,
         2.5f},
        {"LevelDemonC", [](GameObject* go) -> Component* { return go->AddComponent<LevelDemonC>(); }, 0.3f,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<RopeManager> rm;
        // Captures c and rm by reference, which works because the builder is replaced on the next
        // pass, before a new level is started with it.
        levelContent["2-Second"] = [&](LevelManager& lm) {
            rm = Ropes(lm, 1);
            c.add(GameObject::Create("Script"));
        };
        StartPlaying(Unlocked(2));
        ASSERT_LT(FramesUntil([&] { return Drawing(); }, 300), 300);
        // Gives the scale half a second to settle near the base. The value read next is what the
        // end of the test compares against.
        Frames(30);
        const double before = Time::timeScale;
        ASSERT_LT(before, 0.01);
        rm->RopeCount = 0;
        // 0.15 s or 0.5 s of physics steps, whichever this script slides.
        ASSERT_LT(FramesUntil([&] { return std::fabs(Time::timeScale - c.scale) < 1e-5; }, 60), 60);
        // Stops 0.3 s short of the end of the hold: for 2.5 s that is 2.2 * 60 = 132 frames, for 2
        // s about 102. The scale must still be exactly on target there.
        Frames(static_cast<int>((c.hold - 0.3f) * 60));
        EXPECT_NEAR(Time::timeScale, c.scale, 1e-5) << "held for its real-time pause";
        // One more second ends about 0.7 s after the hold, so the pull-back must be under way.
        Frames(60);
        EXPECT_LT(Time::timeScale, c.scale) << "then pulled back to the base";
        // RopeCount is still 0 during these 2 s. A script that reacted to the count again, and not
        // just once, would push the scale back up and fail the last check.
        Frames(120);
        EXPECT_NEAR(Time::timeScale, before, 0.01) << "and not slowed again";
    }
}

// Builds a demon level with a caption, a spotlight, a dark backdrop and three knobs, so that the
// introduction can be checked as a whole.
class DemonIntroTest : public LevelScriptTest {
  protected:
    void SetUp() override {
        levelContent["2-Second"] = [this](LevelManager& lm) {
            // Two ropes are left to draw and none is drawn in the test, so the drawing phase stays
            // open throughout.
            Ropes(lm, 2);
            auto* script = GameObject::Create("LevelDemon")->AddComponent<LevelDemonC>();
            // A caption on an interface canvas, as levels have it.
            GameObject* canvas = GameObject::Create("Captions");
            canvas->AddComponent<RectTransform>();
            canvas->AddComponent<CanvasScaler>();
            canvas->AddComponent<Canvas>();
            // The caption is a child of the canvas, so its position goes through the canvas layout
            // and scale. The test climbs to this parent to run the layout and read scaleFactor.
            script->text = GameObject::Create("Caption", &canvas->transform());
            script->text->AddComponent<RectTransform>();
            script->demonCircleMask = GameObject::Create("Spotlight");
            script->blackBack = GameObject::Create("Dark");
            CharacterC* demon =
                CharacterTemplates::CreateCharacter({CharacterTemplates::Look::Demon, {1, 2}, true, true});
            // Without simulation the demon neither falls nor swings, so the pelvis position read
            // by the test still matches where the mask and the caption were placed.
            demon->Ragdoll_->SetRigidSimulate(false);
            script->demonPelvis = &demon->Ragdoll_->Pelvis->gameObject();
            script->c1 = RopeTemplates::CreateNail({-2, 4});
            script->c2 = RopeTemplates::CreateNail({0, 4});
            script->c3 = RopeTemplates::CreateNail({2, 4});
            demonScript = script;
        };
        FlowTest::SetUp();
    }
    // True when all three parts are active, so it turns false as soon as one of them is hidden.
    bool IntroShown() const {
        return demonScript->text->activeSelf() && demonScript->demonCircleMask->activeSelf() &&
               demonScript->blackBack->activeSelf();
    }
    bool KnobsShown() const {
        // The list holds pointers to avoid copying the Refs. The first star in **k gives the Ref,
        // the second the knob behind it.
        for (const Ref<Connectable>* k : {&demonScript->c1, &demonScript->c2, &demonScript->c3})
            if (!KnobVisibility::IsShown(**k)) return false;
        return true;
    }
    Ref<LevelDemonC> demonScript;
};

// firsttimeplaying is static, so it outlives the level and its script. That is how a reset, which
// builds a new script, still knows that the introduction was shown.
TEST_F(DemonIntroTest, OnlyTheFirstPlayInARunShowsTheIntroduction) {
    StartPlaying(Unlocked(2));
    Frames(1);
    EXPECT_FALSE(demonScript->text->activeSelf());
    EXPECT_TRUE(LevelDemonC::firsttimeplaying);
    ASSERT_LT(FramesUntil([&] { return Drawing(); }, 300), 300);
    Frames(1);
    EXPECT_TRUE(IntroShown());
    EXPECT_FALSE(KnobsShown()) << "no rope while the demon is shown";
    EXPECT_FALSE(LevelDemonC::firsttimeplaying);
    // The mask sits on the demon.
    const Vec3 pelvis = demonScript->demonPelvis->transform().position();
    EXPECT_FLOAT_EQ(demonScript->demonCircleMask->transform().position().x, pelvis.x);
    // The caption stands above and left of the demon on screen, and the
    // interface's layout keeps it there.
    demonScript->text->transform()
        .parent()
        ->gameObject()
        .GetComponent<Canvas>()
        ->UpdateLayout();  // as drawing does
    const Vec3 onScreen = level()->Camera_->WorldToScreenPoint(pelvis);
    const Vec3 caption = demonScript->text->transform().position();
    const float scale =
        demonScript->text->transform().parent()->gameObject().GetComponent<Canvas>()->scaleFactor;
    // The offsets are in canvas units and the positions in screen pixels. At a scaleFactor of 0.5
    // the caption would stand 50 pixels to the left and 120 above.
    EXPECT_NEAR(caption.x, onScreen.x - 100 * scale, 0.5f);
    EXPECT_NEAR(caption.y, onScreen.y + 240 * scale, 0.5f);
    // 330 frames and the one before them make about 5.5 s, still inside the 6 s. The next 40 bring
    // it to 371 frames, about 6.2 s, just past the end.
    Frames(6 * 60 - 30);
    EXPECT_TRUE(IntroShown()) << "6 s of real time, however slow the game";
    Frames(40);
    EXPECT_FALSE(IntroShown());
    EXPECT_TRUE(KnobsShown());
    EXPECT_TRUE(demonScript->c1->knob->activeSelf()) << "the marker is back in the drawing phase";

    gm().ResetLevel();
    // First sees the new level before its drawing phase, then waits for that phase. The second
    // wait alone could be met by the level that is being left.
    ASSERT_LT(FramesUntil([&] { return demonScript && !Drawing(); }, 200), 200);
    ASSERT_LT(FramesUntil([&] { return Drawing(); }, 300), 300);
    Frames(2);
    EXPECT_FALSE(IntroShown());
    EXPECT_TRUE(KnobsShown()) << "after a reset the knobs are there at once";
}

// Level 4: the legs are pulled apart only once the level plays out, and only
// until it is decided; a rope on the top surface frees the pelvis.
TEST_F(LevelScriptTest, Level4PushesTheFeetOnlyWhileThePlayIsOpen) {
    Ref<Rigidbody2D> right, left, pelvis;
    Ref<Connectable> top, other;
    Ref<RopeManager> rm;
    levelContent["2-Second"] = [&](LevelManager& lm) {
        // No gravity, so any sideways speed of the feet comes from the script and a foot at rest
        // reads exactly 0.
        lm.gravity = {0, 0};
        rm = Ropes(lm, 1);
        // Stands in for a ragdoll limb: one body with a small collider. ThisRigid is set by hand
        // because no ragdoll is built around it.
        auto part = [](const char* name, float x) {
            GameObject* go = GameObject::Create(name);
            go->transform().SetPosition({x, 0, 0});
            auto* rb = go->AddComponent<Rigidbody2D>();
            go->AddComponent<CircleCollider2D>()->SetRadius(0.1f);
            go->AddComponent<RagdollPart>()->ThisRigid = rb;
            return go->GetComponent<RagdollPart>();
        };
        auto* script = GameObject::Create("Level4")->AddComponent<Level4C>();
        script->rightfoot = part("RightFoot", 1);
        script->leftfoot = part("LeftFoot", -1);
        script->pelvis = part("Pelvis", 0);
        right = script->rightfoot->ThisRigid;
        left = script->leftfoot->ThisRigid;
        pelvis = script->pelvis->ThisRigid;
        // Both the frozen rotation and the joint are there for the script to undo; the test checks
        // that they last until the rope is tied and are gone after it.
        pelvis->SetFreezeRotation(true);
        pelvis->gameObject().AddComponent<FixedJoint2D>();  // pinned to the world
        top = RopeTemplates::CreateNail({0, 3});
        other = RopeTemplates::CreateNail({2, 3});
        script->topSurface = top;
    };
    StartPlaying(Unlocked(2));
    ASSERT_LT(FramesUntil([&] { return Drawing(); }, 300), 300);
    Frames(30);
    EXPECT_FLOAT_EQ(right->velocity().x, 0) << "not while ropes are drawn";
    EXPECT_TRUE(pelvis->GetComponent<FixedJoint2D>());

    // A real rope this time, not a changed count, because the script reacts to a rope on this
    // particular knob.
    ASSERT_TRUE(rm->createRope(top.get(), other.get(), false, 0));
    Frames(2);
    EXPECT_FALSE(pelvis->GetComponent<FixedJoint2D>()) << "the rope frees the pelvis";
    EXPECT_FALSE(pelvis->freezeRotation());

    // Moves the level from drawing to playing out, the one state in which the feet are to be
    // pushed: right foot towards +x, left foot towards -x.
    level()->PlayingInNormalTime();
    Frames(30);
    EXPECT_GT(right->velocity().x, 0);
    EXPECT_LT(left->velocity().x, 0);

    gm().Lose();
    // Lets the frame in which the level was lost finish before the speed is read. With no gravity
    // an unpushed foot keeps that speed, so any difference 30 frames later would mean another
    // push.
    Frames(1);
    const float decided = right->velocity().x;
    Frames(30);
    EXPECT_FLOAT_EQ(right->velocity().x, decided) << "a decided level pulls no more";
}

// The spotlight on the girl, then on the demon; the knobs come back as they were.
TEST_F(LevelScriptTest, SpotlightIntroductionRestoresOnlyTheKnobsThatShowed) {
    Ref<Level1002C> script;
    Ref<Connectable> shown, hiddenBefore;
    levelContent["2-Second"] = [&](LevelManager& lm) {
        Ropes(lm, 1);
        auto* s = GameObject::Create("Level1002")->AddComponent<Level1002C>();
        s->demonCircleMask = GameObject::Create("DemonSpot");
        s->girlCircleMask = GameObject::Create("GirlSpot");
        s->blackBack = GameObject::Create("Dark");
        s->demonPelvis = GameObject::Create("DemonPelvis");
        // The pelvises stand at z 3 while the spot is expected at z 0. This shows that the mask
        // takes over the position in the plane but keeps out of the figure's depth.
        s->demonPelvis->transform().SetPosition({2, -1, 3});
        s->girlPelvis = GameObject::Create("GirlPelvis");
        s->girlPelvis->transform().SetPosition({-2, 1, 3});
        shown = RopeTemplates::CreateNail({-1, 4});
        hiddenBefore = RopeTemplates::CreateNail({1, 4});
        script = s;
    };
    StartPlaying(Unlocked(2));
    Frames(1);
    EXPECT_FALSE(script->blackBack->activeSelf());
    // Hidden after the level has started but before the introduction begins, so the script has to
    // look at the knobs when it hides them, not when the level loads.
    KnobVisibility::Hide(*hiddenBefore);  // the level had this one out of play already
    ASSERT_LT(FramesUntil([&] { return Drawing(); }, 300), 300);
    Frames(1);
    EXPECT_TRUE(script->girlCircleMask->activeSelf());
    EXPECT_TRUE(script->blackBack->activeSelf());
    EXPECT_FALSE(script->demonCircleMask->activeSelf());
    EXPECT_FALSE(KnobVisibility::IsShown(*shown));
    const Vec3 girlSpot = script->girlCircleMask->transform().position();
    EXPECT_FLOAT_EQ(girlSpot.x, -2);
    EXPECT_FLOAT_EQ(girlSpot.z, 0);
    Frames(130);  // 2.1 s of real time
    EXPECT_TRUE(script->demonCircleMask->activeSelf());
    EXPECT_FALSE(script->girlCircleMask->activeSelf());
    EXPECT_FLOAT_EQ(script->demonCircleMask->transform().position().x, 2);
    // 261 frames after the introduction was first seen, about 4.35 s, both spots have had their 2
    // s or so and the backdrop goes with the second.
    Frames(130);
    EXPECT_FALSE(script->demonCircleMask->activeSelf());
    EXPECT_FALSE(script->blackBack->activeSelf());
    EXPECT_TRUE(KnobVisibility::IsShown(*shown));
    EXPECT_TRUE(shown->knob->activeSelf());
    // Showing every knob at the end would pass the checks above but fail here.
    EXPECT_FALSE(KnobVisibility::IsShown(*hiddenBefore));
}

TEST_F(LevelScriptTest, TutorialHandComesAFrameIntoTheDrawingPhaseAndGoesWithTheRopes) {
    Ref<Level3C> script;
    Ref<RopeManager> rm;
    levelContent["2-Second"] = [&](LevelManager& lm) {
        rm = Ropes(lm, 1);
        script = GameObject::Create("Level3")->AddComponent<Level3C>();
        script->howto = GameObject::Create("Hand")->AddComponent<SpriteRenderer>();
    };
    StartPlaying(Unlocked(2));
    Frames(1);
    // howto is a renderer, but the script shows and hides the object that carries it, so the tests
    // read activeSelf there.
    GameObject& hand = script->howto->gameObject();
    EXPECT_FALSE(hand.activeSelf());
    ASSERT_LT(FramesUntil([&] { return Drawing(); }, 300), 300);
    EXPECT_FALSE(hand.activeSelf()) << "not yet in the frame the drawing begins";
    Frames(2);
    EXPECT_TRUE(hand.activeSelf());
    // Stands for the last rope being drawn. The 30 further frames make sure that the hand's
    // one-time start does not fire again while the drawing phase lasts.
    rm->RopeCount = 0;
    Frames(1);
    EXPECT_FALSE(hand.activeSelf()) << "no rope left to show";
    Frames(30);
    EXPECT_FALSE(hand.activeSelf()) << "and it does not come back";
}

// firstime is static like the demon's flag, so the notice stays away after the reset although the
// script is a new one.
TEST_F(LevelScriptTest, MissionNoticeShowsAtTheFirstPlayOfARunOnly) {
    Ref<Mision1C> script;
    levelContent["2-Second"] = [&](LevelManager& lm) {
        Ropes(lm, 1);
        script = GameObject::Create("Mision1")->AddComponent<Mision1C>();
        script->content = GameObject::Create("Notice");
    };
    StartPlaying(Unlocked(2));
    Frames(1);
    EXPECT_FALSE(script->content->activeSelf()) << "hidden until the level play begins";
    ASSERT_LT(FramesUntil([&] { return Drawing(); }, 300), 300);
    EXPECT_TRUE(script->content->activeSelf());
    EXPECT_FALSE(Mision1C::firstime);
    // 310 frames, about 5.2 s, counted in real time because game time hardly moves in the drawing
    // phase.
    Frames(5 * 60 + 10);
    EXPECT_FALSE(script->content->activeSelf()) << "5 s of real time later";
    gm().ResetLevel();
    ASSERT_LT(FramesUntil([&] { return script && Drawing(); }, 400), 400);
    EXPECT_FALSE(script->content->activeSelf());
}

}  // namespace
}  // namespace knot::test
