/*
 * Checks the helpers that tell whether a pointer or touch lies over the interface rather than the
 * game world. A scripted input moves a mouse or fingers over a screen whose top half is a panel, a
 * frame delivers that input, and then the helpers are asked. The second test leaves the pointer
 * still and switches off, one after another, the things that make the panel catch rays.
 */
#include "util/UtilityGui.h"

#include <gtest/gtest.h>

#include "engine/gui/CanvasGroup.h"
#include "engine/gui/GuiFixture.h"

namespace knot {
namespace {

using test::Box;
using test::Fill;
using test::GuiTest;

// A panel over the top half of the screen (y above 480 px) that takes rays.
class PointerOverTest : public GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        Canvas* canvas = MakeCanvas("hud");
        // Anchors from (0, 0.5) to (1, 1) with zero offsets stretch the panel over the upper half
        // at whatever size the canvas has.
        panel = Box(canvas->transform(), "panel", {0, 0.5f}, {1, 1}, {0, 0}, {0, 0});
        Fill(panel, Color::White());
        Frames(1);
    }
    RectTransform* panel = nullptr;
};

constexpr Vec2 kOver{270, 700}, kWorld{270, 200};

TEST_F(PointerOverTest, TheThreeTestsSeeTheInterfaceUnderPointerAndTouches) {
    struct Case {
        const char* what;
        std::vector<Vec2> touches;  // fingers 0, 1, ... in index order
        bool pointer, several, second;
    } cases[] = {
        {"no touch", {}, false, false, false},
        {"one touch over the panel", {kOver}, true, true, false},
        {"one touch over the world", {kWorld}, false, false, false},
        {"the second touch over the panel", {kWorld, kOver}, false, true, true},
        {"the first touch over the panel", {kOver, kWorld}, true, true, false},
    };
    // The plain pointer test follows finger 0 alone, the several-touch test accepts any finger,
    // and the second-touch test looks at finger 1 alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t i = 0; i < c.touches.size(); ++i)
            input.TouchDown(static_cast<int>(i), c.touches[i]);
        // Without fingers the mouse position counts, so it is put over the world first.
        if (c.touches.empty()) input.PointerMove(kWorld);
        Frames(1);
        EXPECT_EQ(Utility::IsPointerOverUIObject(), c.pointer);
        EXPECT_EQ(Utility::IsPointerOverUIObjectForSeveralTouch(), c.several);
        EXPECT_EQ(Utility::IsSecondTouchOverUIObject(), c.second);
        // Lifting the fingers and playing two frames keeps touches from leaking into the next
        // case.
        for (std::size_t i = 0; i < c.touches.size(); ++i)
            input.TouchUp(static_cast<int>(i), c.touches[i]);
        Frames(2);
    }
}

TEST_F(PointerOverTest, OnlyShownBlockingTargetsCount) {
    input.PointerMove(kOver);
    Frames(1);
    EXPECT_TRUE(Utility::IsPointerOverUIObject());
    auto* group = panel->gameObject().AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    // No frame runs between a switch and its check, so the helper has to read the current state.
    // Each switch is turned back before the next, so that one cause at a time explains the result.
    EXPECT_FALSE(Utility::IsPointerOverUIObject());
    group->blocksRaycasts = true;
    panel->GetComponent<Image>()->raycastTarget = false;
    EXPECT_FALSE(Utility::IsPointerOverUIObject());
    panel->GetComponent<Image>()->raycastTarget = true;
    panel->GetComponentInParent<Canvas>()->SetEnabled(false);
    EXPECT_FALSE(Utility::IsPointerOverUIObject());
}

}  // namespace
}  // namespace knot
