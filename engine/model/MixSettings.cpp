/*
 * Derives a mix's figures from its playlist and settings: its length through MixPlan's layout,
 * chapter cues, the output's size and quality, the checks made before a render, and the render's
 * parameter block, which MakeMixParams fills with OutputQuality, MixTitle and MixComment. Quality
 * is looked up from the output path's format each time. An out-of-range quality is replaced by the
 * format's default rather than refused, and QualityMismatch is what reports that case.
 */
#include "engine/model/MixSettings.h"

#include "audio/CWaveFile.h"
#include "audio/OutputFormat.h"
#include "engine/model/CBeatCurve.h"
#include "engine/model/CurvePresets.h"
#include "engine/model/EntryTimeline.h"
#include "engine/model/MixParams.h"
#include "engine/model/MixPlan.h"
#include "platform/OutputPath.h"
#include "platform/SystemServices.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <filesystem>

double FlatBeatLevel(int hz)
{
    return hz * kHzToLevel;
}

uint64_t TotalMixFrames(const std::vector<PlaylistEntry>& entries, int fadeSeconds)
{
    std::vector<uint32_t> frames;
    frames.reserve(entries.size());
    for (const PlaylistEntry& entry : entries)
        frames.push_back(entry.frames);
    // A negative fade counts as none: MixPlan casts the seconds to an unsigned count, where a
    // negative value would wrap into an enormous fade.
    return MixPlan::TotalFrames(MixPlan::Plan(frames, fadeSeconds < 0 ? 0 : fadeSeconds));
}

int TotalLengthSeconds(const std::vector<PlaylistEntry>& entries, int fadeSeconds)
{
    const uint64_t seconds = TotalMixFrames(entries, fadeSeconds) / kOutputRate;
    return seconds > INT_MAX ? INT_MAX : static_cast<int>(seconds);
}

uint64_t MixFramesWithTail(const std::vector<PlaylistEntry>& entries, const MixSettings& settings)
{
    return TotalMixFrames(entries, settings.fadeSeconds) + settings.tailFrames;
}

std::vector<CuePoint> EntryCues(const std::vector<PlaylistEntry>& entries, int fadeSeconds)
{
    // One cue per placed entry, labeled with the title of the entry at the same index.
    const std::vector<EntryPlace> places = PlaceEntries(entries, fadeSeconds);
    std::vector<CuePoint> cues;
    cues.reserve(places.size());
    for (std::size_t i = 0; i < places.size(); ++i)
        cues.push_back({places[i].heardFrame, entries[i].title});
    return cues;
}

std::vector<CuePoint> ExcerptCues(const std::vector<CuePoint>& cues, uint64_t from, uint64_t to)
{
    std::vector<CuePoint> inside;
    // Cues must come in frame order, since the first cue at or past `to` ends the scan. A cue at
    // or before `from` replaces all cues kept so far, so only the latest survives, moved to frame
    // 0. With cues at 0, 1000 and 5000, from 2000 and to 6000 give the second at 0 and the third
    // at 3000.
    for (const CuePoint& cue : cues) {
        if (cue.frame >= to)
            break;
        if (cue.frame <= from)
            inside.assign(1, {0, cue.label});
        else
            inside.push_back({cue.frame - from, cue.label});
    }
    return inside;
}

uint64_t OutputFileBytes(uint64_t frames, const std::string& outputPath,
                         std::optional<double> quality)
{
    const OutputFormat* format = OutputFormat::ForName(outputPath);
    if (format == nullptr)
        return CWaveFile::OutputBytes(frames, 0);
    // Lossless formats get no quality from OutputQuality and are estimated with 0.0.
    return format->EstimatedBytes(frames, OutputQuality(outputPath, quality).value_or(0.0));
}

std::optional<double> OutputQuality(const std::string& outputPath, std::optional<double> quality)
{
    const OutputFormat* format = OutputFormat::ForName(outputPath);
    if (format == nullptr || !format->lossy)
        return std::nullopt;
    // An out-of-range quality is replaced here by the format's default without a word.
    if (quality && format->IsQualityInRange(*quality))
        return quality;
    return format->quality.defaultValue;
}

std::string QualityMismatch(const std::string& outputPath, std::optional<double> quality)
{
    const OutputFormat* format = OutputFormat::ForName(outputPath);
    // Empty means nothing to report: no quality given, a lossless or unknown format, or a value in
    // range.
    if (!quality || format == nullptr || !format->lossy || format->IsQualityInRange(*quality))
        return std::string();
    return std::string(format->name) + " takes " + format->QualityRangeText();
}

std::optional<StringId> CheckStart(const std::string& outputPath,
                                   const std::vector<PlaylistEntry>& entries,
                                   const MixSettings& settings)
{
    // The checks run in this order, and the first failure is the one reported.
    if (outputPath.empty())
        return IDS_SELECT_OUTPUT;
    // Only a path classified as a file must name a known format.
    if (ClassifyOutputPath(outputPath) == OutputKind::File &&
        OutputFormat::ForName(outputPath) == nullptr)
        return IDS_OUTPUT_FORMAT_UNKNOWN;
    for (const PlaylistEntry& entry : entries)
        if (IsSameFile(outputPath, entry.path))
            return IDS_OUTPUT_IS_INPUT;
    // No entry holds a frame (or there is none) and no tail follows: the mix would be an empty
    // file.
    if (settings.tailFrames == 0 &&
        std::none_of(entries.begin(), entries.end(),
                     [](const PlaylistEntry& entry) { return entry.frames > 0; }))
        return IDS_NO_MUSIC;
    // Compared in 64 bits, so a length past the 32-bit frame range is refused here before
    // MakeMixParams would clamp it.
    if (MixFramesWithTail(entries, settings) > uint64_t{kMaxMixSeconds} * kOutputRate)
        return IDS_MIX_TOO_LONG;
    return std::nullopt;
}

MixParams MakeMixParams(const std::string& outputPath, const std::vector<PlaylistEntry>& entries,
                        const MixSettings& settings, const CBeatCurve& curve,
                        const std::string& mixPath, const MixLanes* lanes)
{
    MixParams params;
    params.outputPath = outputPath;
    params.entries = entries;
    // Clamped to a 32-bit frame count. The tail is then clamped to that total, so it never exceeds
    // the mix. The excerpt bounds, jobs and measure keep their defaults.
    params.totalFrames =
        static_cast<uint32_t>(std::min<uint64_t>(MixFramesWithTail(entries, settings), UINT32_MAX));
    params.tailFrames = std::min(settings.tailFrames, params.totalFrames);
    params.fadeSeconds = settings.fadeSeconds;
    params.sound = settings.sound;
    // Only the curve's address is kept; the caller must keep the curve alive for the run.
    params.curve = &curve;
    params.lanes = lanes;
    const OutputFormat* format = OutputFormat::ForName(outputPath);
    params.markEntries = format != nullptr && format->chapters;
    params.quality = OutputQuality(outputPath, settings.quality);
    params.tags = {MixTitle(settings, mixPath, outputPath), MixComment(settings, curve)};
    params.loudnessLufs = settings.loudnessLufs;
    params.truePeakDbtp = settings.truePeakDbtp;
    return params;
}

std::string MixTitle(const MixSettings& settings, const std::string& mixPath,
                     const std::string& outputPath)
{
    if (!settings.title.empty())
        return settings.title;
    // Without a title, the stem of the mix file names the output, or the output's own stem when
    // there is no mix file: "Evening.velmira" gives "Evening".
    return std::filesystem::path(mixPath.empty() ? outputPath : mixPath).stem().string();
}

std::string MixComment(const MixSettings& settings, const CBeatCurve& curve)
{
    // One decimal at most: "7", "7.5".
    const auto number = [](double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", value);
        std::string digits = text;
        if (digits.size() > 2 && digits.compare(digits.size() - 2, 2, ".0") == 0)
            digits.resize(digits.size() - 2);
        return digits;
    };
    // Because low starts at the scale's top and high at 0, a curve without points reads as flat at
    // kBeatScaleHz.
    double low = kBeatScaleHz;
    double high = 0.0;
    for (const CurvePoint& point : CurvePointsOf(curve)) {
        low = std::min(low, point.y * kBeatScaleHz);
        high = std::max(high, point.y * kBeatScaleHz);
    }
    const std::string beat = settings.sound.form == ToneForm::Isochronic ? "pulse" : "beat";
    const std::string range = " (" + number(low) + " to " + number(high) + " Hz)";
    std::string comment = std::string("Velmira Mixer: ") + ToneFormName(settings.sound.form) +
                          " tone, carrier " + number(settings.sound.carrierHz) + " Hz, ";
    // A matching preset is named first; otherwise equal low and high mean every point lies at one
    // beat.
    if (const CurvePreset* preset = MatchingPreset(curve))
        comment += std::string(preset->name) + " " + beat + " curve" + range;
    else if (low >= high)
        comment += "flat " + number(low) + " Hz " + beat;
    else
        comment += "drawn " + beat + " curve" + range;
    if (settings.sound.noise != NoiseColor::Off)
        comment += ", " + std::string(NoiseColorName(settings.sound.noise)) + " noise";
    if (settings.sound.musicBeat != MusicBeat::Off)
        comment += ", music beat " + std::string(MusicBeatName(settings.sound.musicBeat)) + " " +
                   std::to_string(settings.sound.musicBeatDepth) + " %";
    return comment;
}
