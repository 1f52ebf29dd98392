#pragma once
#include <string>

#include "engine/core/Object.h"
#include "ui/UIPage.h"

namespace knot {

class Slider;
class Text;

// The settings page: sound-effect and music volume, graphics quality and
// brightness, each kept in the preference store and applied at once; and the
// privacy-policy link. The sliders' layout values are the first-launch defaults.
class UISettings : public UIPage {
  public:
    Ref<Slider> sfxSlider;
    Ref<Slider> musicSlider;
    Ref<Slider> qualitySlider;
    Ref<Slider> brightnessslider;
    Ref<Text> qualityNameText;

    void Start() override;

    void SFXSliderValueChange(float v);
    void MusicSliderValueChange(float v);
    void QualitySliderValueChange(float v);
    void BrightnessSliderValueChange(float v);
    void OpenPrivacyPolicy();

    // A slider value as a mixer level: 20·ln(v) dB, and silence (-80 dB) below -40 dB.
    static float VolumeToDecibels(float v);
    // The quality level a slider value picks: the value truncated.
    static int QualityIndex(float v);
    // The name of a quality level, "" for an index the engine does not have.
    static std::string QualityName(int index);
};

}  // namespace knot
