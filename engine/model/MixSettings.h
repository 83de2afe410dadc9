#pragma once

#include "audio/CuePoint.h"
#include "engine/model/CurvePoint.h"
#include "engine/model/MixUnits.h"
#include "engine/model/PlaylistEntry.h"
#include "engine/model/ToneForm.h"
#include "engine/text/StringIds.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CBeatCurve;
struct MixParams;

// The rules of a mix that both the main window and the command-line renderer follow: the
// settings with their ranges and defaults, the total length, the checks before a mix starts
// and the parameter block of the render run (the rate and the beat scale are in MixUnits.h).
// Nothing else states a default or a range.

// A whole-number setting: its range, default and unit (as the command line names it).
struct IntSetting
{
    int low;
    int high;
    int defaultValue;
    const char* unit;

    bool Holds(int value) const { return value >= low && value <= high; }
};

inline constexpr IntSetting kFadeSetting{0, 20, 10, "seconds"};       // cross-fade
inline constexpr IntSetting kCarrierSetting{100, 200, 110, "Hz"};     // left ear's tone
inline constexpr IntSetting kMinVolumeSetting{0, 100, 10, "percent"}; // tone floor
inline constexpr IntSetting kDynamicsSetting{0, 100, 50, "percent"};  // tone follows music
inline constexpr IntSetting kFlatBeatSetting{0, 30, 4, "Hz"};         // the slider's beat
inline constexpr IntSetting kNoiseLevelSetting{0, 100, 30, "percent"}; // of the tone's level

// Where the beat comes from: the drawn curve, or one flat beat from the slider (the curve
// is then flat at that beat).
enum class BeatMode
{
    Graph,
    Slider,
};

// Every setting of a mix but the curve itself, at its default until changed.
struct MixSettings
{
    int fadeSeconds = kFadeSetting.defaultValue;
    int carrierHz = kCarrierSetting.defaultValue;
    int minVolume = kMinVolumeSetting.defaultValue;
    int dynamics = kDynamicsSetting.defaultValue;
    bool mediumTone = false; // second harmonic
    bool highTone = false;   // third harmonic
    BeatMode beatMode = BeatMode::Graph;
    int flatBeatHz = kFlatBeatSetting.defaultValue;
    ToneForm toneForm = ToneForm::Binaural;
    NoiseColor noise = NoiseColor::Off;
    int noiseLevel = kNoiseLevelSetting.defaultValue;

    bool operator==(const MixSettings&) const = default;
};

// The curve level of a flat beat of hz whole Hz.
double FlatBeatLevel(int hz);

// The rules of a drawn curve's points (x in 0..1 and y, a fraction of kBeatScaleHz, in
// 0..1 each checked where they are read): at least two points, the first at x = 0, the last
// at x = 1 and no other there, x never falling (two points with the same x make a step).
// False with the rule broken in error.
bool CheckCurvePoints(const std::vector<CurvePoint>& points, std::string& error);

// Builds the curve with its own operations: Reset, the start and end points, then each
// inner point in the order given, so two points with the same x make a vertical step.
// The points must pass CheckCurvePoints.
void BuildCurveFromPoints(const std::vector<CurvePoint>& points, CBeatCurve& curve);

// The points of a curve, in order.
std::vector<CurvePoint> CurvePointsOf(const CBeatCurve& curve);

// Output frames of a mix of the entries with the fade, by the run's own plan (MixPlan): every
// frame of every entry, less the fade at each joint that cross-fades (entry i's own part and
// entry i + 1 both at least as long as the fade). Exactly what the render run produces.
uint64_t TotalMixFrames(const std::vector<PlaylistEntry>& entries, int fadeSeconds);
// The same in whole seconds, the last fraction dropped (for readouts), clamped to the int
// range.
int TotalLengthSeconds(const std::vector<PlaylistEntry>& entries, int fadeSeconds);

// One marker per entry at the output frame where the entry starts to be heard, labelled
// with its title, by the run's rule for joints on the entries' real frames: frame 0 for
// the first; for the next, the frame where the cross-fade into it starts, or where the
// entry before ends when their joint does not cross-fade.
std::vector<CuePoint> EntryCues(const std::vector<PlaylistEntry>& entries, int fadeSeconds);

// The cues of an excerpt [from, to) of the mix, counted from its first frame: those inside
// it, and the entry heard at its first frame marked there.
std::vector<CuePoint> ExcerptCues(const std::vector<CuePoint>& cues, uint64_t from, uint64_t to);

// The longest mix that may start.
inline constexpr int kMaxMixSeconds = 24 * 3600;

// Bytes of the output WAV file of a mix of `frames` frames: the header (44 bytes, or that of
// RF64 when the sizes need more than 32 bits) and 4 bytes a frame.
uint64_t OutputFileBytes(uint64_t frames);

// True when a mix of totalSeconds fits the WAV size fields, so that it is written as a
// WAV file rather than RF64.
bool FitsWavSizeFields(int totalSeconds);

// Why a mix may not start, in the order the checks are made: no output file
// (IDS_SELECT_OUTPUT), the output is one of the entries' files (IDS_OUTPUT_IS_INPUT: it
// would be destroyed while read), no entry holds a frame (IDS_NO_MUSIC), the mix is longer
// than kMaxMixSeconds (IDS_MIX_TOO_LONG).
// Empty when it may start.
std::optional<StringId> CheckStart(const std::string& outputPath,
                                   const std::vector<PlaylistEntry>& entries,
                                   const MixSettings& settings);

// The parameter block of the render run: a snapshot of the entries, the settings and the
// total, with the curve borrowed (it must outlive the run). A FLAC output marks the
// entries.
MixParams MakeMixParams(const std::string& outputPath, const std::vector<PlaylistEntry>& entries,
                        const MixSettings& settings, const CBeatCurve& curve);
