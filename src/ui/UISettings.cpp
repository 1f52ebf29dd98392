/*
 * Loads, applies and saves the four settings: effects volume, music volume, quality and
 * brightness. Start stores the sliders' laid-out values where a key is missing, moves the sliders
 * to the stored values and then runs each change handler once. A handler saves the value it is
 * given and passes it on to the mixer, the quality settings or the ambient light.
 */
#include "ui/UISettings.h"

#include <cmath>

#include "audio/SoundManager.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/gui/Slider.h"
#include "engine/gui/Text.h"
#include "engine/platform/Application.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Services.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"

namespace knot {
namespace {

constexpr const char* kSfx = "SFXVolume";
constexpr const char* kMusic = "MusicVolume";
constexpr const char* kQuality = "QualityLevel";
constexpr const char* kBrightness = "BrightnessCoe";

float ValueOf(const Ref<Slider>& s) {
    return s ? s->value() : 0.0f;
}

// Without a SoundManager or mixer the level is dropped here, but the volume handlers have already
// saved the slider's value.
void SetMixer(const char* parameter, float db) {
    SoundManager* sound = SoundManager::Instance.get();
    if (AudioMixer* mixer = sound ? sound->AudioMixer_.get() : nullptr) mixer->SetFloat(parameter, db);
}

}  // namespace

float UISettings::VolumeToDecibels(float v) {
    // The natural logarithm on purpose: the slider's bottom stretch is silent.
    float db = 20.0f * std::log(v);
    // A slider at 1 gives 0 dB and 0.5 about -13.9. Below roughly 0.135 the result drops under -40
    // and becomes -80; so do the minus infinity from 0 and the NaN from a negative value.
    return std::isnan(db) || db < -40.0f ? -80.0f : db;
}

int UISettings::QualityIndex(float v) {
    // Drops the fraction, so 2.9 still means index 2.
    return static_cast<int>(std::trunc(v));
}

std::string UISettings::QualityName(int index) {
    const auto& names = QualitySettings::names();
    // The index can come from a stored setting, so one outside the list gives an empty name
    // instead of a read past its end.
    if (index < 0 || index >= static_cast<int>(names.size())) return "";
    return names[static_cast<std::size_t>(index)];
}

void UISettings::Start() {
    // The layout supplies the defaults only while a key is missing; once stored, the player's
    // choice wins.
    if (!Prefs::HasKey(kSfx)) Prefs::SetFloat(kSfx, ValueOf(sfxSlider));
    if (!Prefs::HasKey(kMusic)) Prefs::SetFloat(kMusic, ValueOf(musicSlider));
    if (!Prefs::HasKey(kQuality)) Prefs::SetInt(kQuality, QualityIndex(ValueOf(qualitySlider)));
    if (!Prefs::HasKey(kBrightness)) Prefs::SetFloat(kBrightness, ValueOf(brightnessslider));

    // Set without telling the listeners: the four are applied once below.
    if (Slider* s = sfxSlider.get()) s->SetValueWithoutNotify(Prefs::GetFloat(kSfx));
    if (Slider* s = musicSlider.get()) s->SetValueWithoutNotify(Prefs::GetFloat(kMusic));
    if (Slider* s = qualitySlider.get())
        s->SetValueWithoutNotify(static_cast<float>(Prefs::GetInt(kQuality)));
    if (Text* t = qualityNameText.get()) t->text = QualityName(QualityIndex(ValueOf(qualitySlider)));
    if (Slider* s = brightnessslider.get()) s->SetValueWithoutNotify(Prefs::GetFloat(kBrightness));

    // The handlers get what the sliders now hold, not the stored numbers, and save it again, so
    // the setting and the slider agree from here on.
    SFXSliderValueChange(ValueOf(sfxSlider));
    MusicSliderValueChange(ValueOf(musicSlider));
    QualitySliderValueChange(ValueOf(qualitySlider));
    BrightnessSliderValueChange(ValueOf(brightnessslider));
}

void UISettings::SFXSliderValueChange(float v) {
    Prefs::SetFloat(kSfx, v);
    const float db = VolumeToDecibels(v);
    // Two mixer parameters follow the one effects slider.
    SetMixer("SFXVol", db);
    SetMixer("SFXTSVol", db);
}

void UISettings::MusicSliderValueChange(float v) {
    Prefs::SetFloat(kMusic, v);
    SetMixer("MusicVol", VolumeToDecibels(v));
}

void UISettings::QualitySliderValueChange(float v) {
    const int index = QualityIndex(v);
    Prefs::SetInt(kQuality, index);
    QualitySettings::SetQualityLevel(Prefs::GetInt(kQuality));
    if (Text* t = qualityNameText.get()) t->text = QualityName(index);
}

void UISettings::BrightnessSliderValueChange(float v) {
    Prefs::SetFloat(kBrightness, v);
    // Equal red, green and blue keep the ambient light a neutral grey.
    RenderSettings::ambientLight = {v, v, v, 1};
}

void UISettings::OpenPrivacyPolicy() {
    const std::string& url = Services::links.privacyPolicy;
    if (url.empty()) {
        Log::Error(
            "settings: no privacy-policy address is set; add \"links\": {\"privacyPolicy\": ...} to "
            "services.json");
        return;
    }
    Application::OpenURL(url);
}

}  // namespace knot
