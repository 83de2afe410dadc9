#pragma once

#include "audio/FrameSource.h"

// The units every part of a mix counts in: output frames at one rate, and the beat curve's
// scale. The settings, the plan, the sound and the measuring all read them here.

// Frames a second of every mix: the rate every music source delivers.
inline constexpr int kOutputRate = FrameSource::kRate;

// The beat curve's y runs from 0 to 1 for beats of 0 to kBeatScaleHz.
inline constexpr double kBeatScaleHz = 30.0;
// The double nearest 1/30: a flat beat in whole Hz times this is its curve level. Kept as
// this constant (not a division by kBeatScaleHz) so that flat-beat mixes stay as they are.
inline constexpr double kHzToLevel = 0.03333333333333333;
