#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a render run wrote, measured on the frames as they went out (see MixMeter).
struct MixReport
{
    // Where an entry starts to be heard (the rule of EntryCues), and its title.
    struct Entry
    {
        uint64_t startFrame = 0;
        std::string title;

        bool operator==(const Entry&) const = default;
    };

    uint64_t frames = 0; // output frames written, at kOutputRate
    // The largest sample magnitude, 0..32768 (-32768 counts as 32768).
    int peakSample = 0;
    // Samples (either channel) that reached full scale: 32767, or -32767 and below.
    uint64_t fullScaleSamples = 0;
    // EBU R128, both channels; -infinity when the mix is too short or too quiet to gate.
    double integratedLufs = 0.0;
    double loudnessRangeLu = 0.0;
    bool cancelled = false; // the user stopped the run: the figures are of what was written
    // A loudness target the mix was brought to (LUFS), with the true-peak ceiling (dBTP);
    // whether it could be (a mix too short or too quiet to have a loudness is written as
    // mixed); the one gain applied over the whole mix; the limiter's work (seconds of the mix,
    // its deepest reduction in dB); whether the ceiling held the gain back, and the loudness
    // (LU) the mix then falls short of the target by.
    std::optional<double> targetLufs;
    double ceilingDbtp = 0.0;
    bool targetApplied = false;
    double gainDb = 0.0;
    double limiterSeconds = 0.0;
    double limiterDeepestDb = 0.0;
    bool ceilingHeld = false;
    double targetShortfallDb = 0.0;
    std::vector<Entry> entries; // the entries heard in what was written

    bool operator==(const MixReport&) const = default;

    // Full scale is a sine whose peak just reaches 32767 (0 dBFS); -infinity for silence.
    double PeakDbfs() const;
};

// The completion message's headline: the mix is complete, or it was written as mixed because
// its loudness target could not be applied.
int MixCompletionId(const MixReport& report);

// The figures as the completion message shows them, one a line, no line break at the end.
std::string MixReportText(const MixReport& report);

struct MixVerify;

// The report as a JSON document (output is the mix's path), with each entry's start, and the
// check of the output against its curve when one was made (verify; `verify` null without).
std::string MixReportJson(const MixReport& report, const std::string& output,
                          const MixVerify* verify = nullptr);

// Writes MixReportJson to path as a whole file (a temporary file renamed over it); false with
// error naming the file and the reason.
bool WriteMixReport(const std::string& path, const MixReport& report, const std::string& output,
                    std::string& error, const MixVerify* verify = nullptr);
