#pragma once

#include "engine/model/CurvePoint.h"

#include <string_view>
#include <vector>

class CBeatCurve;

// One point of a preset as it is written: x over the whole mix (0.0 start, 1.0 end) and the
// beat in Hz (0 .. kBeatScaleHz).
struct PresetPoint
{
    double x;
    double hz;
};

// A named beat curve for a purpose. Its points have strictly increasing x from 0.0 to 1.0.
// A preset with an ending also fades the whole mix (music, tone and noise) out over the last
// share of it, with the shape of --fade-out.
struct CurvePreset
{
    const char* name;
    const char* description; // one line: the band and what it is commonly associated with
    std::vector<PresetPoint> points;
    double endingShare = 0.0; // of the mix: 0 for no ending
};

// Every preset in the order the chooser and --list-presets show them. The first one is the
// program's default curve.
const std::vector<CurvePreset>& CurvePresets();
const CurvePreset& DefaultCurvePreset();

// The preset named name, whatever the letter case; null for none.
const CurvePreset* FindCurvePreset(std::string_view name);

// The preset's points as curve points (y = Hz / kBeatScaleHz).
std::vector<CurvePoint> PresetCurvePoints(const CurvePreset& preset);

// Makes the curve exactly the preset's points.
void BuildPresetCurve(const CurvePreset& preset, CBeatCurve& curve);

// Makes the curve the first preset, the program's default: 20 Hz falling to 4 Hz over the
// first tenth, 4 Hz until nine tenths, rising to 16 Hz at the end.
void BuildDefaultCurve(CBeatCurve& curve);

// The preset whose points the curve holds exactly; null when it holds none of them.
const CurvePreset* MatchingPreset(const CBeatCurve& curve);
