#pragma once

#include "cli/CurveArgument.h"
#include "engine/model/CurvePoint.h"
#include "engine/model/CurvePresets.h"
#include "engine/model/MixSettings.h"
#include "engine/run/RenderWorkers.h"

#include <array>
#include <string>
#include <vector>

// The command line of velmira-render: the mix's settings (the model's defaults until an
// option changes them) and what only the command line says.
struct RenderOptions : MixSettings
{
    enum class Beat
    {
        DefaultCurve,
        Flat,   // --beat HZ
        Points, // --curve x:hz,...
        Preset, // --preset NAME
    };

    std::string output;
    bool outputGiven = false;         // -o, rather than a mix file's output
    std::vector<std::string> inputs;  // WAV files, or one mix file
    bool qualityGiven = false;        // --quality, rather than a mix file's quality
    bool truePeakGiven = false;       // --true-peak
    bool noiseLevelGiven = false;     // --noise-level
    bool musicBeatDepthGiven = false; // --music-beat-depth
    std::string saveMix;              // --save: write this mix file instead of rendering
    std::string mixFile; // the mix file (or schedule) the playlist and settings are read from
    std::string report;  // --report: the mix's figures as JSON ("-": stdout)
    bool quiet = false;
    bool verify = false; // read the output back and check its beat against the curve
    bool cues = false;   // mark the entries in a WAV output too (a FLAC output always does)
    int jobs = RenderWorkers::DefaultThreads(); // threads that mix
    // --from / --to: the excerpt's first frame and the frame after its last (toFrame 0: the
    // mix's end), with the times as given, for messages.
    uint32_t fromFrame = 0;
    uint32_t toFrame = 0;
    std::string fromText;
    std::string toText;
    Beat beat = Beat::DefaultCurve;      // Flat also sets beatMode to BeatMode::Slider
    std::vector<CurvePoint> curvePoints; // y already divided by 30
    const CurvePreset* preset = nullptr; // with Beat::Preset
    LanePoints lanes;                    // a mix file's lanes
    // --carrier-curve and the like, in the order of kLaneInfos: over the file's lanes.
    std::array<LaneArgument, kLaneCount> laneArguments;
    // --fade-in / --fade-out: frames, laid on the lanes once the mix's length is known.
    uint32_t fadeInFrames = 0;
    uint32_t fadeOutFrames = 0;
};

enum class ParseStatus
{
    Render,
    Help,
    Version,
    ListPresets,
    UsageError,
};

// Reads argv[1..argc-1] over what out already holds (the defaults, or a mix file's
// settings). On UsageError, error holds a one-line explanation. The output, once known,
// must end in a format's extension (unless it is "-" or a device, which take a WAV) and its
// quality must suit that format (--quality is refused for WAV and FLAC); --true-peak needs a
// loudness target.
ParseStatus ParseRenderOptions(int argc, const char* const* argv, RenderOptions& out,
                               std::string& error);

// A time of the mix as --from and --to take it: [[H:]MM:]SS or plain seconds, the seconds
// with an optional decimal fraction; its output frame (the fraction rounded to the nearest
// frame). False when text is no such time.
bool ParseMixTime(const std::string& text, uint32_t& frame);

// After the playlist's total is known: the excerpt must lie inside the mix. False with a
// message naming the option in error.
bool CheckExcerpt(const RenderOptions& options, uint32_t totalFrames, std::string& error);

// After the playlist's total is known: the lanes of the mix, the command line's over the mix
// file's, with the fades laid on them (ShapeFades). False with a message naming the option in
// error.
bool ResolveLanes(const RenderOptions& options, uint32_t totalFrames, LanePoints& lanes,
                  std::string& error);

// True when the inputs are one mix file (rendered or re-saved with the options applied).
bool InputIsMixFile(const RenderOptions& options);
// True when the inputs are one schedule of another program (ScheduleFile.h): imported as a mix,
// then rendered or saved as a mix file is.
bool InputIsSchedule(const RenderOptions& options);

// The text of --help.
std::string UsageText();

// The text of --list-presets: each preset's name and description, one a line.
std::string PresetListText();
