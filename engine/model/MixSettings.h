#pragma once

#include "audio/CuePoint.h"
#include "engine/model/CurvePoint.h"
#include "engine/model/IntSetting.h"
#include "engine/model/MixUnits.h"
#include "engine/model/PlaylistEntry.h"
#include "engine/model/ToneSound.h"
#include "engine/text/StringIds.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CBeatCurve;
class MixLanes;
struct MixParams;

// The rules of a mix that both the main window and the command-line renderer follow: the
// settings with their ranges and defaults, the total length, the checks before a mix starts
// and the parameter block of the render run (the rate and the beat scale are in MixUnits.h).
// Nothing else states a default or a range.

// The tone's settings are in ToneSound.h.
inline constexpr IntSetting kFadeSetting{0, 20, 10, "seconds"}; // cross-fade
inline constexpr IntSetting kFlatBeatSetting{0, 30, 4, "Hz"};   // the slider's beat

// A decimal setting's range and unit (as the command line names it).
struct DecimalRange
{
    double low;
    double high;
    const char* unit;

    bool Holds(double value) const { return value >= low && value <= high; }
};

// A loudness target: the mix's integrated loudness (EBU R128) it is brought to, and the
// ceiling its true peak stays at or under.
inline constexpr DecimalRange kLoudnessRange{-40.0, -5.0, "LUFS"};
inline constexpr DecimalRange kTruePeakRange{-9.0, 0.0, "dBTP"};
inline constexpr double kTruePeakDefault = -1.0;

// The targets the window offers beside "as mixed", each with its chooser's text.
struct LoudnessPreset
{
    double lufs;
    StringId name;
};
inline constexpr LoudnessPreset kLoudnessPresets[] = {
    {-14.0, IDS_LOUDNESS_STREAMING},
    {-16.0, IDS_LOUDNESS_PODCASTS},
    {-23.0, IDS_LOUDNESS_BROADCAST},
};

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
    ToneSound sound;
    BeatMode beatMode = BeatMode::Graph;
    int flatBeatHz = kFlatBeatSetting.defaultValue;
    // How a lossy output is coded: a quality in its format's own scale (OutputFormat.h);
    // none for the format's default. WAV and FLAC outputs ignore it.
    std::optional<double> quality;
    // The encoded output's title tag; empty for the name of the mix file, else the output's.
    std::string title;
    // The integrated loudness the whole mix is brought to with one gain (kLoudnessRange);
    // none to write it as mixed. The gain is lowered where the true peak would pass
    // truePeakDbtp (kTruePeakRange).
    std::optional<double> loudnessLufs;
    double truePeakDbtp = kTruePeakDefault;
    // Output frames the tone and the noise go on for after the music ends (--tail): the lanes'
    // and the curve's time base takes them in. With no music the mix is the tail alone.
    uint32_t tailFrames = 0;

    bool operator==(const MixSettings&) const = default;
};

// The curve level of a flat beat of hz whole Hz.
double FlatBeatLevel(int hz);

// Output frames of a mix of the entries with the fade, by the run's own plan (MixPlan): every
// frame of every entry, less the fade at each joint that cross-fades (entry i's own part and
// entry i + 1 both at least as long as the fade). Exactly what the render run produces.
uint64_t TotalMixFrames(const std::vector<PlaylistEntry>& entries, int fadeSeconds);
// The same in whole seconds, the last fraction dropped (for readouts), clamped to the int
// range.
int TotalLengthSeconds(const std::vector<PlaylistEntry>& entries, int fadeSeconds);
// Output frames of the whole mix the settings make of the entries: the music's
// (TotalMixFrames) and the tail after it. The length of the lanes' and the curve's time base.
uint64_t MixFramesWithTail(const std::vector<PlaylistEntry>& entries, const MixSettings& settings);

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
// The longest tail: as long as a whole mix may be.
inline constexpr uint32_t kMaxTailFrames = uint32_t{kMaxMixSeconds} * uint32_t{kOutputRate};

// Bytes of the output file at outputPath of a mix of `frames` frames, coded at `quality`
// (OutputFormat::EstimatedBytes): for WAV (and a name of no format) exactly the header (44
// bytes, or that of RF64 when the sizes need more than 32 bits) and 4 bytes a frame, the same
// as a bound for FLAC, the bitrate times the length for a lossy format.
uint64_t OutputFileBytes(uint64_t frames, const std::string& outputPath,
                         std::optional<double> quality);

// The quality a lossy output at outputPath is coded at: `quality` where it lies in the
// format's range, else the format's default; none for WAV, FLAC and a name of no format.
std::optional<double> OutputQuality(const std::string& outputPath, std::optional<double> quality);

// Why `quality` does not suit the output at outputPath: a lossy format's range it lies outside
// of ("Opus takes 64 to 510 kbit/s"); empty when it suits, is absent, or the output is lossless
// (which ignores it).
std::string QualityMismatch(const std::string& outputPath, std::optional<double> quality);

// Why a mix may not start, in the order the checks are made: no output file
// (IDS_SELECT_OUTPUT), a file output whose name ends in no format's extension
// (IDS_OUTPUT_FORMAT_UNKNOWN), the output is one of the entries' files (IDS_OUTPUT_IS_INPUT:
// it would be destroyed while read), no entry holds a frame and there is no tail
// (IDS_NO_MUSIC), the mix with its tail is longer than kMaxMixSeconds (IDS_MIX_TOO_LONG).
// Empty when it may start.
std::optional<StringId> CheckStart(const std::string& outputPath,
                                   const std::vector<PlaylistEntry>& entries,
                                   const MixSettings& settings);

// The parameter block of the render run: a snapshot of the entries, the settings and the
// total, with the curve and the lanes (null for none) borrowed (they must outlive the run). An
// output whose format has chapters marks the entries. The tags: the title (MixTitle, from the mix
// file at mixPath when there is one) and a comment naming the program, the tone and the curve
// (MixComment).
MixParams MakeMixParams(const std::string& outputPath, const std::vector<PlaylistEntry>& entries,
                        const MixSettings& settings, const CBeatCurve& curve,
                        const std::string& mixPath = std::string(),
                        const MixLanes* lanes = nullptr);

// The title tag of a mix: the settings' title; else the name of its mix file (at mixPath,
// empty for none) or of its output, without folder and extension.
std::string MixTitle(const MixSettings& settings, const std::string& mixPath,
                     const std::string& outputPath);

// The comment tag of a mix: the program, the tone's form, the carrier, the curve (a preset's
// name, a flat beat, or a drawn curve's range) and the noise.
std::string MixComment(const MixSettings& settings, const CBeatCurve& curve);
