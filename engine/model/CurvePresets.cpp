/*
 * Keeps the fixed list of beat-curve presets, written in Hz, and turns a preset into curve points
 * by dividing each Hz value by kBeatScaleHz. Name lookup ignores letter case. BuildPresetCurve
 * passes the converted points to BuildCurveFromPoints, and MatchingPreset converts every preset
 * the same way and compares the result with the curve's own points.
 */
#include "engine/model/CurvePresets.h"

#include "engine/model/CBeatCurve.h"
#include "engine/model/MixUnits.h"

#include <algorithm>
#include <cctype>

const std::vector<CurvePreset>& CurvePresets()
{
    // Bands: delta below 4 Hz, theta 4 to 8 Hz, alpha 8 to 12 Hz, beta above 12 Hz.
    static const std::vector<CurvePreset> presets = {
        {"Default",
         "Beta 20 Hz down to theta 4 Hz, up to 16 Hz at the end (the standard curve)",
         {{0.0, 20.0}, {0.1, 4.0}, {0.9, 4.0}, {1.0, 16.0}}},
        {"Sleep",
         "Alpha 10 Hz into delta 2 Hz, commonly associated with sleep; fades out over the last "
         "fifth",
         {{0.0, 10.0}, {0.4, 2.0}, {1.0, 2.0}},
         0.2},
        {"Deep relaxation",
         "Alpha 10 Hz easing into theta 5 Hz, commonly associated with relaxation",
         {{0.0, 10.0}, {0.5, 5.0}, {1.0, 5.0}}},
        {"Meditation",
         "Theta plateau at 6 Hz, commonly associated with meditation",
         {{0.0, 8.0}, {0.1, 6.0}, {1.0, 6.0}}},
        {"Focus",
         "Low beta plateau at 14 Hz after a gentle start, commonly associated with focus",
         {{0.0, 10.0}, {0.1, 14.0}, {1.0, 14.0}}},
        {"Power nap",
         "Alpha 10 Hz to theta 5 Hz and back to alpha, commonly associated with a short rest",
         {{0.0, 10.0}, {0.2, 5.0}, {0.8, 5.0}, {1.0, 10.0}}},
    };
    // The list is built once, on the first call, and kept for the program's life, so the
    // references and pointers handed out below stay valid.
    return presets;
}

const CurvePreset& DefaultCurvePreset()
{
    // The list is never empty, so front() is the Default entry; putting another preset first would
    // change the program's default curve.
    return CurvePresets().front();
}

const CurvePreset* FindCurvePreset(std::string_view name)
{
    const auto sameLetters = [](char a, char b) {
        // The cast keeps chars above 127 from reaching tolower as negative values.
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    };
    // ranges::equal also compares lengths: "sleep" finds Sleep, "slee" finds nothing. The first
    // match wins.
    for (const CurvePreset& preset : CurvePresets())
        if (std::ranges::equal(std::string_view(preset.name), name, sameLetters))
            return &preset;
    return nullptr;
}

std::vector<CurvePoint> PresetCurvePoints(const CurvePreset& preset)
{
    std::vector<CurvePoint> points;
    points.reserve(preset.points.size());
    // {0.1, 4.0} becomes {0.1, 4.0 / kBeatScaleHz}, the same division ReadBeat uses on a file's Hz
    // values.
    for (const PresetPoint& point : preset.points)
        points.push_back({point.x, point.hz / kBeatScaleHz});
    return points;
}

void BuildPresetCurve(const CurvePreset& preset, CBeatCurve& curve)
{
    BuildCurveFromPoints(PresetCurvePoints(preset), curve);
}

void BuildDefaultCurve(CBeatCurve& curve)
{
    BuildPresetCurve(DefaultCurvePreset(), curve);
}

const CurvePreset* MatchingPreset(const CBeatCurve& curve)
{
    const std::vector<CurvePoint> points = CurvePointsOf(curve);
    // The doubles are compared exactly, with count and order too, so moving any one point by any
    // amount leaves the curve matching no preset.
    for (const CurvePreset& preset : CurvePresets())
        if (PresetCurvePoints(preset) == points)
            return &preset;
    return nullptr;
}
