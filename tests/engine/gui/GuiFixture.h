#pragma once
#include <string>

#include "engine/core/GameObject.h"
#include "engine/gui/Canvas.h"
#include "engine/gui/CanvasScaler.h"
#include "engine/gui/EventSystem.h"
#include "engine/gui/Image.h"
#include "engine/gui/RectTransform.h"
#include "engine/platform/Input.h"
#include "support/RenderFixture.h"

namespace knot::test {

// A box under `parent` with both anchors at `anchor` (or stretched between two).
inline RectTransform* Box(Transform& parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax,
                          Vec2 position, Vec2 size) {
    auto* go = GameObject::Create(name, &parent);
    auto* r = go->AddComponent<RectTransform>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    return r;
}
inline RectTransform* Box(Transform& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size) {
    return Box(parent, name, anchor, anchor, position, size);
}
inline Image* Fill(RectTransform* r, Color color, Sprite sprite = Sprite::Box({1, 1})) {
    auto* im = r->gameObject().AddComponent<Image>();
    im->color = color;
    im->sprite = std::move(sprite);
    return im;
}

// A headless engine with the renderer, an event system and scripted input on
// the default 540 x 960 screen; canvases scale from 1080 x 1920, so one
// canvas unit is half a pixel, as on a phone's layout shown at half size.
class GuiTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        Input::SetSource(&input);
        events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    }
    void TearDown() override {
        Input::SetSource(nullptr);
        RenderTest::TearDown();
    }

    Canvas* MakeCanvas(const std::string& name, int order = 0) {
        auto* go = GameObject::Create(name);
        go->AddComponent<CanvasScaler>();
        auto* c = go->AddComponent<Canvas>();
        c->sortingOrder = order;
        return c;
    }

    void Tap(Vec2 screen) {
        input.PointerDown(screen);
        input.NextFrame();
        input.PointerUp(screen);
        Frames(2);
    }

    ScriptedInput input;
    EventSystem* events = nullptr;
};

inline Color32 To32(Color c) {
    auto b = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {b(c.r), b(c.g), b(c.b), 255};
}

}  // namespace knot::test
