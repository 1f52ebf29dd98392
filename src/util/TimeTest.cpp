/*
 * Drives a fixed schedule of time-scale changes by counting physics steps, then logs the clocks
 * and reloads its scene. The component's own fields start afresh with each load, while the static
 * logtext carries the collected lines over for Start to display.
 */
#include "util/TimeTest.h"

#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "flow/TimeManager.h"

namespace knot {
namespace {
StaticReset resetLogText([] { test1::logtext.clear(); });
}  // namespace

void test1::Start() {
    if (Text* t = log_.get()) t->text += logtext;
}

void test1::FixedUpdate() {
    ++physicFrameCount;
    TimeManager* tm = TimeManager::Instance.get();
    const float c = static_cast<float>(physicFrameCount);
    // At 50 steps per second, (1.375 - 0.75) * 50 = 31.25, so this fires on step 32.
    if (!happened1 && c >= (normaltimeduration - lerpDuratoin) * 50) {
        happened1 = true;
        if (tm) {
            tm->SetBaseTime(TimeTypes::SuperSlow, -1, false);
            // Reads the base value that the call above has just set, so the order matters.
            tm->LerpTime(tm->baseTimeScaleValue, lerpDuratoin, 0);
        }
    }
    if (c >= normaltimeduration * 50 && LevelState == LevelStates::StartingScene)
        LevelState = LevelStates::PlayingSuperSlowTime;
    // Here 4.875 * 50 = 243.75, so step 244 is the first to pass, shortly before the log at 250.
    if (!happened2 && LevelState == LevelStates::PlayingSuperSlowTime &&
        c >= (normaltimeduration + 3.5f) * 50) {
        happened2 = true;
        if (tm) tm->SetBaseTime(TimeTypes::AlmostFreeze, 2.5f, false);
    }
    if (f && physicFrameCount >= 250) {
        f = false;
        std::ostringstream line;
        line << " | physicFrameCount:" << physicFrameCount << " | time:" << Time::time
             << " | unscaledTime:" << Time::unscaledTime << " | " << (obj ? obj->position().y : 0.0f);
        Log::Info(line.str());
        logtext += line.str() + "\n";
        Engine::Current().sceneManager().LoadScene("TimeTest");
    }
}

}  // namespace knot
