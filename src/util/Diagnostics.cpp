/*
 * Small components for watching and tidying a running scene: a frame counter, a switch that hides
 * objects from players, and a timed self-destruction. Each works alone on its own object; the
 * counter reads its clock through a replaceable function.
 */
#include "util/Diagnostics.h"

#include <chrono>
#include <ctime>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "flow/GameManager.h"

namespace knot {
namespace {
StaticReset resetClock([] { RealFrameRateCls::wallClockSecond = nullptr; });
}  // namespace

int RealFrameRateCls::SystemSecond() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    // The C library allows a second of 60 for a leap second; the remainder folds it to 0.
    return local.tm_sec % 60;
}

void RealFrameRateCls::Awake() {
    Instance = this;
}

void RealFrameRateCls::Start() {
    lastsec = wallClockSecond ? wallClockSecond() : SystemSecond();
}

void RealFrameRateCls::Update() {
    // Counted before the comparison, so the frame that notices a new second still belongs to the
    // old one.
    ++count;
    int sec = wallClockSecond ? wallClockSecond() : SystemSecond();
    if (sec != lastsec) {
        RealFrameRate = count;
        count = 0;
        lastsec = sec;
    }
    if (framerateText) framerateText->text = "FPS:" + std::to_string(RealFrameRate);
}

void HideIfNotEditor::Start() {
    bool creative = GameManager::Instance && GameManager::Instance->CreativeVersion;
    if (!Application::isEditor() && !creative) gameObject().SetActive(false);
}

void DieAfterDelay::Update() {
    float now = static_cast<float>(timeScale ? Time::time : Time::unscaledTime);
    // The value -1 means not yet started. A first update at 10 with a LifeTime of 3 destroys the
    // object on the first frame at 13 or later.
    if (startTime == -1) startTime = now;
    if (LifeTime >= 0 && now >= startTime + LifeTime) Destroy(&gameObject());
}

}  // namespace knot
