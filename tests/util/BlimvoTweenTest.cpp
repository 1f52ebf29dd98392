/*
 * Checks the coroutine-like tweens, which are sequences handed to a component that then hosts
 * them. Starting a sequence runs its first step at once, and the later steps come from the frames
 * the fixture plays at 1/60 second each. Most tests therefore check a value right after the start,
 * then after enough frames to be part way, then past the end. Host and target are separate roles:
 * the host's sequence list drives the tween, while the target is held by a Ref and may die
 * earlier.
 */
#include "util/BlimvoTween.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "support/EngineFixture.h"

namespace knot {
namespace {

// The tweens accept these stand-alone components, so a fake needs just the members that its tween
// reads or writes.
struct FakeImage : Component {
    float fillAmount = 0;
};
struct FakeGroup : Component {
    float alpha = 1;
    bool interactable = true;
};
struct FakeAudio : Component {
    float volume = 1;
};
struct FakeLine : Component {
    Color startColor = Color::White(), endColor = Color::Black();
};

class Tweens : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        go = GameObject::Create("ui");
        image = go->AddComponent<FakeImage>();
        group = go->AddComponent<FakeGroup>();
        audio = go->AddComponent<FakeAudio>();
        line = go->AddComponent<FakeLine>();
        Frames(1);
    }
    GameObject* go = nullptr;
    FakeImage* image = nullptr;
    FakeGroup* group = nullptr;
    FakeAudio* audio = nullptr;
    FakeLine* line = nullptr;
};

TEST_F(Tweens, FillMovesFrameByFrameAndEndsExactlyWithItsActionOnce) {
    int ended = 0;
    Sequence s = BlimvoTween::LerpImageFill(Ref<FakeImage>(image), 1.0f, 0.5f, [&] { ++ended; });
    image->fillAmount = 0.5f;  // the start value is taken when the sequence begins
    auto h = image->StartSequence(std::move(s));
    EXPECT_FLOAT_EQ(image->fillAmount, 0.5f) << "the first step writes the start value";
    // 15 frames are 0.25 s, half of the duration, so the fill is half way from 0.5 to 1. The
    // tolerance of 0.02 leaves room for one frame, which moves it by 0.5 / 30, about 0.017.
    Frames(15);
    EXPECT_NEAR(image->fillAmount, 0.75f, 0.02f);
    Frames(15);
    EXPECT_FLOAT_EQ(image->fillAmount, 1.0f);
    EXPECT_EQ(ended, 1);
    Frames(2);
    EXPECT_FALSE(image->IsSequenceRunning(h));
    EXPECT_EQ(ended, 1);
}

TEST_F(Tweens, AZeroDurationWritesTheEndAtTheFirstStep) {
    int ended = 0;
    image->StartSequence(BlimvoTween::LerpImageFill(Ref<FakeImage>(image), 0.3f, 0, [&] { ++ended; }));
    EXPECT_FLOAT_EQ(image->fillAmount, 0.3f);
    EXPECT_EQ(ended, 1);

    audio->volume = 0.8f;
    // StartFade takes the duration before the target volume, the reverse of LerpImageFill: 0
    // seconds towards 0.1 here.
    audio->StartSequence(BlimvoTween::StartFade(Ref<FakeAudio>(audio), 0, 0.1f));
    Frames(3);
    EXPECT_FLOAT_EQ(audio->volume, 0.8f) << "a fade of no length changes nothing";
}

TEST_F(Tweens, FadeAddsTimeBeforeWritingAndStopsOnTheTarget) {
    audio->volume = 1;
    audio->StartSequence(BlimvoTween::StartFade(Ref<FakeAudio>(audio), 0.1f, 0.0f));
    EXPECT_NEAR(audio->volume, 1 - (1.0f / 60) / 0.1f, 1e-4f) << "the first step already moves";
    // The fade lasts six frames, so ten go well past its end and would show an overshoot below 0.
    Frames(10);
    EXPECT_FLOAT_EQ(audio->volume, 0.0f);
}

TEST_F(Tweens, CanvasGroupAlwaysFadesFromZeroAndTakesInputOnlyWhenDone) {
    group->alpha = 1;
    // The last argument picks the clock: false means unscaled time, true means game time.
    group->StartSequence(BlimvoTween::LerpCanvasGroupAlphaToOne(Ref<FakeGroup>(group), 0.25f, false));
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_FALSE(group->interactable);
    Time::timeScale = 0;  // unscaled: runs on while the game is frozen
    Frames(8);
    EXPECT_GT(group->alpha, 0.4f);
    EXPECT_FALSE(group->interactable);
    Frames(8);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_TRUE(group->interactable);
}

TEST_F(Tweens, ClocksDecideWhetherAFrozenGameHoldsTheTween) {
    Time::timeScale = 0;
    Frames(1);
    bool arrived = false;
    Ref<Transform> t = &go->transform();
    // The image hosts a tween that moves the transform, so host and target differ here.
    go->GetComponent<FakeImage>()->StartSequence(BlimvoTween::LerpPosition(
        t, {4, 0, 0}, 0.5f, [&] { arrived = true; }, false));
    image->StartSequence(BlimvoTween::LerpImageFill(Ref<FakeImage>(image), 1.0f, 0.5f));
    Frames(40);
    EXPECT_TRUE(arrived);
    EXPECT_EQ(go->transform().position(), (Vec3{4, 0, 0}));
    EXPECT_FLOAT_EQ(image->fillAmount, 0.0f);
}

TEST_F(Tweens, StoppingEarlyKeepsTheValueAndSkipsTheEndAction) {
    bool ended = false;
    line->startColor = Color::White();
    auto h = line->StartSequence(
        BlimvoTween::LerpLinerendererColor(Ref<FakeLine>(line), Color::Red(), 1.0f, true));
    image->StartSequence(
        BlimvoTween::LerpImageFill(Ref<FakeImage>(image), 1.0f, 1.0f, [&] { ended = true; }));
    Frames(30);
    line->StopSequence(h);
    Color mid = line->startColor;
    EXPECT_EQ(line->endColor, mid) << "both ends of the line move together";
    // Disabling the host must halt its tween without the end action. With the 30 frames before, 90
    // frames pass, more than the 60 that either tween needs.
    image->SetEnabled(false);
    Frames(60);
    EXPECT_EQ(line->startColor, mid);
    EXPECT_FALSE(ended);
    EXPECT_LT(image->fillAmount, 1.0f);
}

TEST_F(Tweens, ADyingTargetEndsTheTween) {
    auto* other = GameObject::Create("other")->AddComponent<FakeImage>();
    bool ended = false;
    image->StartSequence(
        BlimvoTween::LerpImageFill(Ref<FakeImage>(other), 1.0f, 0.5f, [&] { ended = true; }));
    Destroy(&other->gameObject());
    Frames(60);
    EXPECT_FALSE(ended);
    // The host is still alive, so a count of 0 shows that the sequence itself finished and is not
    // left waiting on a dead target.
    EXPECT_EQ(engine->scheduler().runningCount(), 0u);
}

}  // namespace
}  // namespace knot
