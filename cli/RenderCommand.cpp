#include "cli/RenderCommand.h"

#include "cli/CTerminalHost.h"
#include "cli/CurveArgument.h"
#include "cli/Interrupt.h"
#include "cli/RenderOptions.h"
#include "engine/CBeatCurve.h"
#include "engine/CRenderRun.h"
#include "engine/MixSettings.h"
#include "engine/SourceMessages.h"
#include "engine/StringTable.h"

#include <cstdio>
#include <unistd.h>

#ifndef VELMIRA_VERSION
#define VELMIRA_VERSION "unknown"
#endif

namespace {

void PrintError(const std::string& text)
{
    std::fprintf(stderr, "velmira-render: %s\n", text.c_str());
}

// Every file validated and titled as the playlist's add does; false after reporting
// the first file refused.
bool BuildPlaylist(const std::vector<std::string>& paths, std::vector<PlaylistEntry>& playlist)
{
    for (const std::string& path : paths) {
        PlaylistEntry entry;
        const SourceFailure failure = ReadEntry(path, entry);
        if (failure.error != SourceError::None) {
            PrintError(path + ": " + SourceFailureText(failure));
            return false;
        }
        playlist.push_back(entry);
    }
    return true;
}

void BuildBeatCurve(const RenderOptions& options, CBeatCurve& curve)
{
    switch (options.beat) {
    case RenderOptions::Beat::DefaultCurve:
        BuildDefaultCurve(curve);
        break;
    case RenderOptions::Beat::Flat:
        curve.SetConstant(FlatBeatLevel(options.flatBeatHz));
        break;
    case RenderOptions::Beat::Points:
        BuildCurveFromPoints(options.curvePoints, curve);
        break;
    }
}

} // namespace

int RunRenderCommand(const RenderOptions& options)
{
    std::vector<PlaylistEntry> playlist;
    if (!BuildPlaylist(options.inputs, playlist))
        return 1;
    if (const std::optional<StringId> refusal = CheckStart(options.output, playlist, options)) {
        PrintError(LoadString(*refusal));
        return 1;
    }

    CBeatCurve curve;
    BuildBeatCurve(options, curve);
    const MixParams params = MakeMixParams(options.output, playlist, options, curve);

    const bool showProgress = !options.quiet && isatty(STDERR_FILENO) != 0;
    CTerminalHost host(showProgress, !options.quiet);
    CRenderRun run(host);
    host.SetRun(&run);
    run.SetParams(params);
    if (Interrupted())
        return 130;
    run.RunMix();
    host.EndProgressLine();
    return host.ExitCode();
}

int RenderMain(int argc, const char* const* argv)
{
    InstallInterruptHandler();
    RenderOptions options;
    std::string error;
    switch (ParseRenderOptions(argc, argv, options, error)) {
    case ParseStatus::Help:
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    case ParseStatus::Version:
        std::printf("velmira-render %s\n", VELMIRA_VERSION);
        return 0;
    case ParseStatus::UsageError:
        PrintError(error);
        std::fputs("Try 'velmira-render --help' for more information.\n", stderr);
        return 2;
    case ParseStatus::Render:
        break;
    }
    return RunRenderCommand(options);
}
