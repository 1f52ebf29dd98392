/*
 * Tests the counting text box, the countdown timer and the parser for HTML colours. The two
 * fixtures build their components in code and wire the fields by hand, then the tests step frames
 * and read the text, fill and flags that result. The plain tests call static functions and need no
 * engine.
 */
#include <gtest/gtest.h>

#include "content/ui/UiStyle.h"
#include "engine/core/Time.h"
#include "support/EngineFixture.h"
#include "ui/TextBoxLerpValue.h"
#include "ui/TextColorHelper.h"
#include "ui/Timer.h"

namespace knot {
namespace {

class Counters : public test::EngineTest {
  protected:
    TextBoxLerpValue* Counter(const std::string& shown) {
        // Stays open until the text and the textbox field are set, so the component wakes with
        // both in place. Its targetValue can then be read as soon as Counter returns, with no
        // frame run.
        Engine::ConstructionScope scope;
        auto* go = GameObject::Create("Coins");
        text = go->AddComponent<Text>();
        text->text = shown;
        auto* c = go->AddComponent<TextBoxLerpValue>();
        c->textbox = text;
        return c;
    }
    // Belongs to the latest Counter call; an earlier counter's text is no longer reachable here.
    Text* text = nullptr;
};

TEST_F(Counters, TextThatIsNotAPlainRunOfDigitsReadsAsZero) {
    // One foreign character spoils the whole text: "3.5" gives 0, not 3. The eleven nines are all
    // digits but do not fit an int, so they give 0 too.
    const std::pair<const char*, int> cases[] = {{"250", 250}, {"", 0},    {"-5", 0},         {" 7", 0},
                                                 {"1,000", 0}, {"3.5", 0}, {"99999999999", 0}};
    for (auto [shown, value] : cases) {
        SCOPED_TRACE(shown);
        EXPECT_EQ(Counter(shown)->targetValue, value);
    }
}

TEST_F(Counters, ACountShowsTruncatedStepsAndEndsExactly) {
    TextBoxLerpValue* c = Counter("0");
    Frames(1);
    c->LerpValue(100, 2);
    EXPECT_EQ(text->text, "0");
    int last = 0;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        int shown = std::stoi(text->text);
        EXPECT_GE(shown, last);
        last = shown;
    }
    // One second of two: about halfway, truncated (sixty float steps fall just short).
    EXPECT_NEAR(last, 50, 1);
    // Thirty frames at scale 0 must not move the number. The scale goes back to 1 below so the
    // count can finish.
    Time::timeScale = 0;
    Frames(30);
    EXPECT_EQ(text->text, std::to_string(last)) << "the count runs in game time";
    Time::timeScale = 1;
    // Sixty frames make up the second that is left; two more absorb the rounding of the float
    // steps.
    Frames(62);
    EXPECT_EQ(text->text, "100");
    EXPECT_FALSE(c->IsCounting());
}

TEST_F(Counters, TheSameTargetDoesNothingAndANewOneRestartsFromTheScreen) {
    TextBoxLerpValue* c = Counter("10");
    Frames(1);
    // Changes the text without telling the counter, so the screen shows 40 while the target is
    // still 10.
    text->text = "40";
    c->LerpValue(10, 1);
    EXPECT_FALSE(c->IsCounting()) << "10 is already the target, whatever the text shows";
    EXPECT_EQ(text->text, "40");

    // Counts down from the 40 on screen, not from the old target of 10; half a second of one
    // leaves it near 20.
    c->LerpValue(0, 1);
    Frames(30);
    const int midway = std::stoi(text->text);
    EXPECT_LT(midway, 40);
    EXPECT_GT(midway, 0);
    // A new target in mid-count starts from the number shown, so the display does not jump.
    c->LerpValue(1000, 1);
    EXPECT_EQ(c->oldValue, midway);
    Frames(1);
    EXPECT_GE(std::stoi(text->text), midway);
    Frames(70);
    EXPECT_EQ(text->text, "1000");

    // Takes effect at once, without a frame: both the text and the target become 5.
    c->SetStartValue(5);
    EXPECT_EQ(text->text, "5");
    EXPECT_EQ(c->targetValue, 5);
}

TEST(TimerText, WholeSecondsFromTenUpAndOneDecimalBelow) {
    // Ten itself belongs to the whole seconds. Below it the value is rounded to one decimal, so
    // 0.26 shows as 0.3.
    const std::pair<float, const char*> cases[] = {{25, "25"},     {12.3f, "12"}, {10, "10"},
                                                   {9.44f, "9.4"}, {3, "3.0"},    {0.26f, "0.3"}};
    for (auto [t, text] : cases)
        EXPECT_EQ(Timer::FormatSeconds(t), text) << t;
}

class Timers : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Keeps the timer from waking until its image, container, text and listener are wired.
        Engine::ConstructionScope scope;
        auto* go = GameObject::Create("Timer");
        timer = go->AddComponent<Timer>();
        auto* holder = GameObject::Create("Container", &go->transform());
        fill = holder->AddComponent<Image>();
        // The text sits under the container, as the image sits on it, so switching the container
        // off hides both.
        text = GameObject::Create("Seconds", &holder->transform())->AddComponent<Text>();
        timer->Image_ = fill;
        timer->container = holder;
        timer->timerText = text;
        timer->onTimeUp.AddListener([this] { ++timeUps; });
    }
    Timer* timer = nullptr;
    Image* fill = nullptr;
    Text* text = nullptr;
    int timeUps = 0;
};

TEST_F(Timers, ACountdownFillsShowsTheSecondsAndEndsOnce) {
    Frames(1);
    // Twelve seconds with one already gone: the fill starts at 1/12 and the text at 11.
    timer->RestartTimer(12, 1, ui::Palette::Red);
    EXPECT_TRUE(timer->container->activeSelf());
    EXPECT_NEAR(fill->fillAmount, 1.0f / 12, 1e-4);
    EXPECT_EQ(fill->color, ui::Palette::Red);
    EXPECT_EQ(text->text, "11");
    Frames(60 * 2);
    EXPECT_EQ(text->text, "9.0");
    // Nine seconds remain, and ten spare frames carry the timer past its end. The later thirty
    // frames show that the event does not fire again.
    Frames(60 * 9 + 10);
    EXPECT_EQ(timeUps, 1);
    EXPECT_EQ(text->text, "0");
    EXPECT_FALSE(timer->container->activeSelf());
    EXPECT_FLOAT_EQ(fill->fillAmount, 0);
    Frames(30);
    EXPECT_EQ(timeUps, 1);
}

TEST_F(Timers, AStartAheadAtOrPastTheEndLeavesItStopped) {
    Frames(1);
    for (float ahead : {3.0f, 4.0f}) {
        timer->RestartTimer(3, ahead, ui::Palette::Red);
        EXPECT_FALSE(timer->IsRunning());
        EXPECT_FALSE(timer->container->activeSelf());
    }
    // A timer of no length has nothing to count, so it must not report that time is up.
    timer->RestartTimer(0, 0, ui::Palette::Red);
    Frames(30);
    EXPECT_EQ(timeUps, 0);
}

TEST(TextColour, HtmlColoursAndNames) {
    struct Case {
        const char* html;
        std::optional<Color> colour;
    };
    // In the eight-digit form the last pair is alpha: 80 is 128 of 255. Three digits stand for
    // doubled ones, names ignore case, and other lengths, bad digits and unknown names give no
    // colour.
    const Case cases[] = {{"#FF000080", Color{1, 0, 0, 128 / 255.0f}},
                          {"#00ff00", Color{0, 1, 0, 1}},
                          {"#fff", Color{1, 1, 1, 1}},
                          {"red", Color{1, 0, 0, 1}},
                          {"Orange", Color{1, 165 / 255.0f, 0, 1}},
                          {"#12345", std::nullopt},
                          {"#GG0000", std::nullopt},
                          {"", std::nullopt},
                          {"rouge", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        auto got = TextColorHelper::ParseHtmlString(c.html);
        // Stops the test on a mismatch, so the expected colour is read below only when there is
        // one.
        ASSERT_EQ(got.has_value(), c.colour.has_value());
        if (got) {
            EXPECT_NEAR(got->r, c.colour->r, 1e-4);
            EXPECT_NEAR(got->g, c.colour->g, 1e-4);
            EXPECT_NEAR(got->b, c.colour->b, 1e-4);
            EXPECT_NEAR(got->a, c.colour->a, 1e-4);
        }
    }
}

}  // namespace
}  // namespace knot
