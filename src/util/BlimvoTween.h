#pragma once
#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace knot {

// Value animations as sequences: each moves its target's value from what it
// is when the sequence begins to the end value, one step per frame, and
// writes the end value exactly once at the end. Start the result on one of
// the caller's components; it stops with that component, and a target that
// dies ends it without its end action. The targets are any types with the
// named fields, so the routines work with every component that has them.
class BlimvoTween {
  public:
    BlimvoTween() = delete;

    template <class AudioSourceT>
    static Sequence StartFade(Ref<AudioSourceT> audioSource, float duration, float targetVolume) {
        if (!audioSource) co_return;
        float time = 0;
        float start = audioSource->volume;
        while (time < duration) {
            time += static_cast<float>(Time::deltaTime);
            if (!audioSource) co_return;
            audioSource->volume = Mathf::Lerp(start, targetVolume, time / duration);
            co_await NextFrame{};
        }
    }

    static Sequence LerpScale(Ref<Transform> transform_, Vec3 end, float waitTime) {
        return Run(
            transform_, [](Transform& t) { return t.localScale(); },
            [](Transform& t, Vec3 v) { t.SetLocalScale(v); }, end, waitTime, true, nullptr);
    }

    static Sequence LerpPosition(Ref<Transform> transform_, Vec3 end, float waitTime,
                                 std::function<void()> endAction = nullptr, bool timeScaled = true) {
        return Run(
            transform_, [](Transform& t) { return t.position(); },
            [](Transform& t, Vec3 v) { t.SetPosition(v); }, end, waitTime, timeScaled, std::move(endAction));
    }

    template <class ImageT>
    static Sequence LerpImageFill(Ref<ImageT> im, float end, float waitTime,
                                  std::function<void()> endAction = nullptr) {
        return Run(
            im, [](ImageT& i) { return i.fillAmount; }, [](ImageT& i, float v) { i.fillAmount = v; }, end,
            waitTime, true, std::move(endAction));
    }

    template <class TextT>
    static Sequence LerpTextMeshProGUIColor(Ref<TextT> t, Color end, float waitTime) {
        return Run(
            t, [](TextT& x) { return x.color; }, [](TextT& x, Color v) { x.color = v; }, end, waitTime, true,
            nullptr);
    }

    // Always fades from 0, whatever the group's alpha was, and keeps the
    // group from taking input until the fade is done.
    template <class CanvasGroupT>
    static Sequence LerpCanvasGroupAlphaToOne(Ref<CanvasGroupT> c, float waitTime, bool scaleTime) {
        if (!c) co_return;
        c->interactable = false;
        Sequence fade = Run(
            c, [](CanvasGroupT&) { return 0.0f; }, [](CanvasGroupT& g, float v) { g.alpha = v; }, 1.0f,
            waitTime, scaleTime,
            [c] {
                if (c) c->interactable = true;
            });
        co_await std::move(fade);
    }

    template <class LineRendererT>
    static Sequence LerpLinerendererColor(Ref<LineRendererT> t, Color end, float waitTime, bool scaleTime) {
        return Run(
            t, [](LineRendererT& l) { return l.startColor; },
            [](LineRendererT& l, Color v) {
                l.endColor = v;
                l.startColor = v;
            },
            end, waitTime, scaleTime, nullptr);
    }

  private:
    static float Lerp(float a, float b, float t) { return Mathf::Lerp(a, b, t); }
    static Vec3 Lerp(Vec3 a, Vec3 b, float t) { return Vec3::Lerp(a, b, t); }
    static Color Lerp(Color a, Color b, float t) { return Color::Lerp(a, b, t); }

    // The common loop: interpolate while time remains, then write the end
    // value, run the end action and wait one more frame.
    template <class T, class Get, class Set, class V>
    static Sequence Run(Ref<T> target, Get get, Set set, V end, float duration, bool scaled,
                        std::function<void()> endAction) {
        if (!target) co_return;
        float elapsed = 0;
        V start = get(*target);
        while (elapsed < duration) {
            set(*target, Lerp(start, end, elapsed / duration));
            elapsed += static_cast<float>(scaled ? Time::deltaTime : Time::unscaledDeltaTime);
            co_await NextFrame{};
            if (!target) co_return;
        }
        set(*target, end);
        if (endAction) endAction();
        co_await NextFrame{};
    }
};

}  // namespace knot
