#pragma once

#include "engine/model/IntSetting.h"
#include "engine/model/ToneForm.h"

// The ranges and defaults of the tone's whole-number settings.
inline constexpr IntSetting kCarrierSetting{100, 200, 110, "Hz"};          // left ear's tone
inline constexpr IntSetting kMinVolumeSetting{0, 100, 10, "percent"};      // tone floor
inline constexpr IntSetting kDynamicsSetting{0, 100, 50, "percent"};       // tone follows music
inline constexpr IntSetting kNoiseLevelSetting{0, 100, 30, "percent"};     // of the tone's level
inline constexpr IntSetting kMusicBeatDepthSetting{0, 100, 50, "percent"}; // music beat's extent

// What the tone and the noise under it sound like, and how they are blended with the music:
// everything the tone generator and the blend read but the beat curve. The settings, the
// render parameters and the generator hold it whole, so a setting added here reaches the
// render, the preview and the comparisons that decide when the preview must be retuned.
struct ToneSound
{
    int carrierHz = kCarrierSetting.defaultValue;
    bool mediumTone = false; // second harmonic
    bool highTone = false;   // third harmonic
    ToneForm form = ToneForm::Binaural;
    NoiseColor noise = NoiseColor::Off;
    int noiseLevel = kNoiseLevelSetting.defaultValue; // percent of the tone's level
    int minVolume = kMinVolumeSetting.defaultValue;   // percent: the tone's floor
    int dynamics = kDynamicsSetting.defaultValue;     // percent: how far it follows the music
    MusicBeat musicBeat = MusicBeat::Off;             // the beat in the music itself
    int musicBeatDepth = kMusicBeatDepthSetting.defaultValue; // percent: how far the music moves

    bool operator==(const ToneSound&) const = default;
};
