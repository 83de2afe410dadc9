#include "cli/RenderCommand.h"

#include "audio/OutputFormat.h"
#include "cli/CTerminalHost.h"
#include "cli/CurveArgument.h"
#include "cli/ExitStatus.h"
#include "cli/Interrupt.h"
#include "cli/PercentLine.h"
#include "cli/RenderOptions.h"
#include "cli/TerminalText.h"
#include "engine/import/ScheduleFile.h"
#include "engine/measure/FileBeat.h"
#include "engine/measure/MixReport.h"
#include "engine/measure/MixVerify.h"
#include "engine/model/CBeatCurve.h"
#include "engine/model/CurvePresets.h"
#include "engine/model/MixFile.h"
#include "engine/model/MixLanes.h"
#include "engine/model/MixSettings.h"
#include "engine/run/CRenderRun.h"
#include "engine/run/KeptText.h"
#include "engine/text/SourceMessages.h"
#include "engine/text/StringTable.h"
#include "platform/FileError.h"
#include "platform/OutputPath.h"
#include "platform/SystemServices.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <unistd.h>

#ifndef VELMIRA_VERSION
#define VELMIRA_VERSION "unknown"
#endif

namespace {

// Every file validated and titled as the playlist's add does, the lengths counted on all cores
// at once: 0, or the exit code after reporting the first file refused (1), or when a stop
// signal came while lengths were counted (128 + the signal; the counts in hand stop within a
// moment).
int BuildPlaylist(const std::vector<std::string>& paths, std::vector<PlaylistEntry>& playlist)
{
    if (Interrupted())
        return 128 + InterruptSignal();
    std::vector<PlaylistEntry> entries;
    const std::vector<SourceFailure> failures =
        ReadEntries(paths, entries, [](double) { return !Interrupted(); });
    for (size_t i = 0; i < paths.size(); ++i) {
        if (failures[i].error == SourceError::Cancelled || Interrupted())
            return 128 + InterruptSignal();
        if (failures[i].error != SourceError::None) {
            PrintError(EscapeForTerminal(paths[i]) + ": " + SourceFailureText(failures[i]));
            return 1;
        }
        playlist.push_back(entries[i]);
    }
    return 0;
}

// The line that follows every usage error.
void PrintUsageHint()
{
    std::fputs("Try 'velmira-render --help' for more information.\n", stderr);
}

// The mix the options describe, with full paths.
MixDocument DocumentOf(const RenderOptions& options)
{
    const auto full = [](const std::string& path) {
        std::error_code error;
        return path.empty() ? path : std::filesystem::absolute(path, error).string();
    };
    MixDocument mix;
    for (const std::string& input : options.inputs)
        mix.playlist.push_back(full(input));
    mix.output = full(options.output);
    mix.settings = options;
    switch (options.beat) {
    case RenderOptions::Beat::DefaultCurve: {
        CBeatCurve curve;
        BuildDefaultCurve(curve);
        mix.curve = CurvePointsOf(curve);
        break;
    }
    case RenderOptions::Beat::Preset:
        mix.curve = PresetCurvePoints(*options.preset); // a mix file keeps the points
        break;
    case RenderOptions::Beat::Flat:
        break;
    case RenderOptions::Beat::Points:
        mix.curve = options.curvePoints;
        break;
    }
    mix.settings.beatMode =
        options.beat == RenderOptions::Beat::Flat ? BeatMode::Slider : BeatMode::Graph;
    mix.lanes = options.lanes;
    return mix;
}

// The options a mix file describes, before the command line's own.
RenderOptions OptionsOf(const MixDocument& mix)
{
    RenderOptions options;
    static_cast<MixSettings&>(options) = mix.settings;
    options.output = mix.output;
    if (mix.settings.beatMode == BeatMode::Slider) {
        options.beat = RenderOptions::Beat::Flat;
    } else {
        options.beat = RenderOptions::Beat::Points;
        options.curvePoints = mix.curve;
    }
    options.lanes = mix.lanes;
    return options;
}

// The report of a run that kept its output (completed or cancelled) as --report asks; false
// after reporting why it could not be written. The mix stays as it was written either way.
bool WriteReport(const RenderOptions& options, const CRenderRun& run, const MixVerify* verify)
{
    std::error_code ignored;
    const std::string output = options.output == kStandardOutputPath
                                   ? options.output
                                   : std::filesystem::absolute(options.output, ignored).string();
    if (options.report == kStandardOutputPath) {
        const std::string json = MixReportJson(run.GetReport(), output, verify);
        if (std::fwrite(json.data(), 1, json.size(), stdout) == json.size() &&
            std::fflush(stdout) == 0)
            return true;
        PrintError(LoadString(IDS_CANNOT_WRITE_REPORT) + std::string("(standard output): ") +
                   FileErrorText(errno));
        return false;
    }
    std::string error;
    if (WriteMixReport(options.report, run.GetReport(), output, error, verify))
        return true;
    PrintError(EscapeForTerminal(error));
    return false;
}

int SaveMix(const RenderOptions& options)
{
    std::string error;
    if (!WriteMixFile(options.saveMix, DocumentOf(options), error)) {
        PrintError(EscapeForTerminal(error));
        return 1;
    }
    return 0;
}

// The report is a file of its own: never the output, the mix file or an input, each of which
// it would replace. False with the option named in error.
bool CheckReportPath(const RenderOptions& options, std::string& error)
{
    if (options.report.empty() || options.report == kStandardOutputPath)
        return true;
    const std::string report = "--report " + options.report;
    if (NamesSameFile(options.report, options.output)) {
        error = report + " would replace the output file";
        return false;
    }
    if (NamesSameFile(options.report, options.mixFile)) {
        error = report + " would replace the mix file";
        return false;
    }
    for (const std::string& input : options.inputs) {
        if (NamesSameFile(options.report, input)) {
            error = report + " would replace the input file " + input;
            return false;
        }
    }
    return true;
}

// --verify reads the whole mix back from a file: false with the reason in error.
bool CheckVerify(const RenderOptions& options, std::string& error)
{
    if (!options.verify || !options.saveMix.empty())
        return true;
    if (ClassifyOutputPath(options.output) != OutputKind::File) {
        error = "--verify reads the output back: it needs a file, not " + options.output;
        return false;
    }
    if (!options.fromText.empty() || !options.toText.empty()) {
        error = "--verify checks a whole mix against its curve: not with --from or --to";
        return false;
    }
    return true;
}

// The written output read back and held against the mix, its progress on the terminal as
// the mix's was; the sentence follows the completion message (on standard error when the
// beat was not kept, even with -q).
MixVerify VerifyOutput(const RenderOptions& options, bool showProgress, std::FILE* completion)
{
    FileBeat file;
    {
        PercentLine progress(showProgress, "Verifying");
        file = CheckFileBeat(options.output, BeatCheckSettings(),
                             [&](double fraction) { return progress(fraction); });
    } // the progress line is wiped
    const MixVerify verify = VerifyMix(file, DocumentOf(options));
    const std::string text = MixVerifyText(verify) + ".";
    if (verify.Kept()) {
        if (!options.quiet)
            std::fprintf(completion, "%s\n", text.c_str());
    } else {
        PrintError(EscapeForTerminal(options.output) + ": " + EscapeForTerminal(text));
    }
    return verify;
}

// Entries past what the format's chapters can number get none: said before the mix begins.
void WarnOfChapterLimit(const std::string& output, size_t entries)
{
    const OutputFormat* format = OutputFormat::ForName(output);
    if (format == nullptr || !format->chapters || entries <= format->MaxChapters())
        return;
    const std::string most = std::to_string(format->MaxChapters());
    PrintError("warning: " + std::string(format->name) + " holds " + most +
               " chapters at most (Vorbis comments number them with three digits): the " +
               std::to_string(entries - format->MaxChapters()) + " entries after the " + most +
               "th have none, and chapter " + most + " runs on to the end");
}

} // namespace

int RunRenderCommand(const RenderOptions& given)
{
    RenderOptions options = given;
    // No file of the run is replaced by another, checked before any file is read: the mix
    // file rendered (or one saved that could only be rendered over itself) by the output,
    // any of them by the report.
    std::string error;
    if (OutputIsMixFile(options.output,
                        options.saveMix.empty() ? options.mixFile : options.saveMix)) {
        PrintError(LoadString(IDS_OUTPUT_IS_MIX_FILE));
        return 1;
    }
    if (!CheckReportPath(options, error) || !CheckVerify(options, error)) {
        PrintError(EscapeForTerminal(error));
        return 2;
    }
    // As sox does with a setting that changes nothing: said, and the mix made.
    if (options.noiseLevelGiven && options.sound.noise == NoiseColor::Off)
        PrintError("warning: --noise-level changes nothing without noise: give --noise too");
    if (!options.laneArguments[static_cast<size_t>(Lane::Noise)].text.empty() &&
        options.sound.noise == NoiseColor::Off)
        PrintError("warning: --noise-curve changes nothing without noise: give --noise too");
    if (options.musicBeatDepthGiven && options.sound.musicBeat == MusicBeat::Off)
        PrintError("warning: --music-beat-depth changes nothing without a music beat: give "
                   "--music-beat too");
    std::vector<PlaylistEntry> playlist;
    if (const int refused = BuildPlaylist(options.inputs, playlist); refused != 0)
        return refused;
    // Lanes given at times of the mix need its length.
    if (!ResolveLanes(options,
                      static_cast<uint32_t>(
                          std::min<uint64_t>(MixFramesWithTail(playlist, options), UINT32_MAX)),
                      options.lanes, error)) {
        PrintError(EscapeForTerminal(error));
        PrintUsageHint();
        return 2;
    }
    if (!options.saveMix.empty())
        return SaveMix(options);
    if (const std::optional<StringId> refusal = CheckStart(options.output, playlist, options)) {
        PrintError(LoadString(*refusal));
        return 1;
    }

    CBeatCurve curve;
    BuildMixCurve(DocumentOf(options), curve);
    MixLanes lanes;
    lanes.SetAll(options.lanes);
    MixParams params =
        MakeMixParams(options.output, playlist, options, curve, options.mixFile, &lanes);
    params.markEntries = params.markEntries || options.cues;
    if (params.markEntries)
        WarnOfChapterLimit(options.output, playlist.size());
    params.jobs = options.jobs;
    if (!CheckExcerpt(options, params.totalFrames, error)) {
        PrintError(EscapeForTerminal(error));
        return 2;
    }
    params.fromFrame = options.fromFrame;
    params.toFrame = options.toFrame;

    const bool showProgress = !options.quiet && isatty(STDERR_FILENO) != 0;
    CTerminalHost host(showProgress, !options.quiet);
    host.SetOutputPath(options.output);
    if (options.output == kStandardOutputPath || options.report == kStandardOutputPath)
        host.SetCompletionStream(stderr); // stdout carries the mix or the report
    // The figures cost the loudness meter's time: measured only when shown or reported.
    params.measure = !options.report.empty() || host.ShowsFigures();
    CRenderRun run(host);
    run.SetParams(params);
    if (Interrupted())
        return 128 + InterruptSignal();
    run.RunMix();
    host.EndProgressLine();
    // The progress line is gone: a cancel says what the file holds.
    if (showProgress && run.KeptOutput() && run.GetReport().cancelled)
        PrintError("cancelled: " + KeptText(params, run.GetReport()));
    int exitCode = host.ExitCode();
    // Only a whole mix is held against its curve.
    std::optional<MixVerify> verify;
    if (options.verify && exitCode == 0) {
        verify = VerifyOutput(options, showProgress, host.CompletionStream());
        if (verify->outcome == MixVerify::Outcome::Cancelled)
            exitCode = 128 + InterruptSignal();
        else if (verify->outcome == MixVerify::Outcome::Unread)
            exitCode = 1;
        else if (!verify->Kept())
            exitCode = kExitBeatStrayed;
    }
    // A failure, or a stop while the mix was measured, kept no mix to report on.
    if (run.KeptOutput() && !options.report.empty() &&
        !WriteReport(options, run, verify ? &*verify : nullptr))
        return exitCode == 0 ? 1 : exitCode;
    return exitCode;
}

int RenderMain(int argc, const char* const* argv)
{
    // Before anything is opened: a file must never land on a closed 0, 1 or 2.
    OpenMissingStandardDescriptors();
    InstallInterruptHandler();
    RenderOptions options;
    std::string error;
    ParseStatus status = ParseRenderOptions(argc, argv, options, error);
    if (status == ParseStatus::Render && InputIsSchedule(options)) {
        // The schedule imported as a mix, laid over its music's length; the account said; then
        // the command line over it, as over a mix file.
        const std::string schedulePath = options.inputs.front();
        ImportedSchedule schedule;
        if (!ImportScheduleFile(schedulePath, schedule, error)) {
            PrintError(EscapeForTerminal(error));
            return 1;
        }
        std::vector<PlaylistEntry> music;
        if (const int refused = BuildPlaylist(schedule.music, music); refused != 0)
            return refused;
        const MixDocument mix =
            LayOutSchedule(schedule, TotalMixFrames(music, schedule.settings.fadeSeconds));
        if (!options.quiet) {
            std::istringstream account(schedule.account.Text(schedulePath));
            for (std::string line; std::getline(account, line);)
                std::fprintf(stderr, "%s\n", EscapeForTerminal(line).c_str());
        }
        options = OptionsOf(mix);
        options.mixFile = schedulePath;
        status = ParseRenderOptions(argc, argv, options, error);
        options.inputs = mix.playlist;
    } else if (status == ParseStatus::Render && InputIsMixFile(options)) {
        // The file's mix first, then the command line over it.
        const std::string mixFile = options.inputs.front();
        MixDocument mix;
        if (!ReadMixFile(mixFile, mix, error)) {
            PrintError(EscapeForTerminal(error));
            return 1;
        }
        options = OptionsOf(mix);
        options.mixFile = mixFile;
        status = ParseRenderOptions(argc, argv, options, error);
        options.inputs = mix.playlist;
        if (status == ParseStatus::Render && options.output.empty() && options.saveMix.empty()) {
            status = ParseStatus::UsageError;
            error = "no output file: the mix file names none; give one with -o OUT.wav";
        }
    }
    switch (status) {
    case ParseStatus::Help:
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    case ParseStatus::Version:
        std::printf("velmira-render %s\n", VELMIRA_VERSION);
        return 0;
    case ParseStatus::ListPresets:
        std::fputs(PresetListText().c_str(), stdout);
        return 0;
    case ParseStatus::UsageError:
        PrintError(EscapeForTerminal(error));
        PrintUsageHint();
        return 2;
    case ParseStatus::Render:
        break;
    }
    return RunRenderCommand(options);
}
