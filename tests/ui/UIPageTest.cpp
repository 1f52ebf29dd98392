/*
 * Checks the base page: which page answers the Back key, and how fading in and hiding work. Pages
 * are built by MakePage without a scene or menu, and each test counts the back presses that reach
 * them. ShowHide decides both what is visible and which page is on top. Frames advances the fades,
 * so the expected alpha follows from the number of frames and the fade length.
 */
#include "ui/UIPage.h"

#include <gtest/gtest.h>

#include "content/ui/UiStyle.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "support/EngineFixture.h"

namespace knot {
namespace {

class Pages : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Input::SetSource(&input);
    }
    void TearDown() override {
        // The source is a member of this fixture, so Input has to let go of it before the fixture
        // is destroyed.
        Input::SetSource(nullptr);
        EngineTest::TearDown();
    }
    // A page that counts its back presses.
    UIPage* Page(const char* name, int& backs, float fade = 0.1f) {
        UIPage* p = ui::MakePage(name, ui::Order::Popup, fade);
        // The listener keeps a reference to the counter, so the counter has to live as long as the
        // page can still receive a press.
        p->onPhysicalBackButtonPressed.AddListener([&backs] { ++backs; });
        return p;
    }
    void PressBack() {
        input.KeyDown(KeyCode::Escape);
        input.NextFrame();
        input.KeyUp(KeyCode::Escape);
        Frames(2);
    }
    ScriptedInput input;
};

TEST_F(Pages, BackIsAnsweredByTheTopPageOnlyOncePerPress) {
    int a = 0, b = 0;
    UIPage* pa = Page("A", a);
    UIPage* pb = Page("B", b);
    Frames(1);
    EXPECT_FALSE(pa->IsShowen()) << "pages start hidden";
    pa->ShowHide(true);
    pb->ShowHide(true);
    PressBack();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);

    pb->ShowHide(false);
    PressBack();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);

    // Showing a shown page again makes it the top page and changes nothing on screen.
    pb->ShowHide(true);
    // A was shown all along and B came after it; the repeated call only changes the order, so A
    // takes the next press while B stays visible.
    pa->ShowHide(true);
    EXPECT_TRUE(pb->IsShowen());
    PressBack();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);

    // A destroyed top page is skipped.
    Destroy(&pa->gameObject());
    Frames(1);
    PressBack();
    EXPECT_EQ(b, 2);
}

TEST_F(Pages, TwoPagesShownWithoutShowHideAnswerOnePressOnce) {
    int a = 0, b = 0;
    UIPage* pa = Page("A", a);
    UIPage* pb = Page("B", b);
    Frames(1);
    // Switching on the canvas bypasses ShowHide, so neither page was put on top. The test asks for
    // one answer in total and leaves open which page gives it.
    pa->canvas->SetEnabled(true);
    pb->canvas->SetEnabled(true);
    PressBack();
    EXPECT_EQ(a + b, 1);
}

TEST_F(Pages, FadeInRunsInUnscaledTimeAndHidingIsImmediate) {
    int backs = 0;
    UIPage* page = Page("Fading", backs, 0.5f);
    UIPage* plain = Page("Plain", backs, 0);
    Frames(1);
    EXPECT_FLOAT_EQ(page->canvasGroup->alpha, 0);
    EXPECT_FLOAT_EQ(plain->canvasGroup->alpha, 1) << "no fade: the alpha is never touched";

    // With game time stopped, the alpha can rise only if the fade counts unscaled time.
    Time::timeScale = 0;
    page->ShowHide(true);
    EXPECT_FALSE(page->canvasGroup->interactable) << "no input while fading";
    // 15 frames are 0.25 s, half of the 0.5 s fade, so the alpha is near 0.5. The 20 frames that
    // follow make 0.58 s, past the end.
    Frames(15);
    EXPECT_GT(page->canvasGroup->alpha, 0.3f);
    EXPECT_LT(page->canvasGroup->alpha, 0.7f);
    Frames(20);
    EXPECT_FLOAT_EQ(page->canvasGroup->alpha, 1);
    EXPECT_TRUE(page->canvasGroup->interactable);

    page->ShowHide(false);
    EXPECT_FLOAT_EQ(page->canvasGroup->alpha, 0);
    EXPECT_FALSE(page->IsShowen());

    // An unusual value shows that a page without a fade leaves its alpha alone on both showing and
    // hiding.
    plain->canvasGroup->alpha = 0.4f;
    plain->ShowHide(true);
    Frames(5);
    plain->ShowHide(false);
    EXPECT_FLOAT_EQ(plain->canvasGroup->alpha, 0.4f);
    // The time scale is global and would stop game time in later tests.
    Time::timeScale = 1;
}

TEST_F(Pages, HidingDuringTheFadeStopsItAndTheNextShowFadesAgain) {
    int backs = 0;
    UIPage* page = Page("Fading", backs, 0.5f);
    Frames(1);
    page->ShowHide(true);
    Frames(10);
    page->ShowHide(false);
    // The fade had 20 of its 30 frames left, so one still running would have finished by now and
    // made the hidden page visible.
    Frames(30);
    EXPECT_FLOAT_EQ(page->canvasGroup->alpha, 0) << "a stopped fade does not bring a hidden page back";
    page->ShowHide(true);
    Frames(40);
    EXPECT_FLOAT_EQ(page->canvasGroup->alpha, 1);
    EXPECT_TRUE(page->canvasGroup->interactable);
}

}  // namespace
}  // namespace knot
