// The main window's add of a playlist: 31 Ogg Vorbis files of 81 s (42 minutes in all) handed
// to CMixerDlg::OpenFiles, as the command line hands them, on an offscreen window, timed from
// the call until the entries are in the table.

#include "res/ResourceIds.h"
#include "support/EncodeAudio.h"
#include "ui/CMixerDlg.h"
#include "ui/PlaylistTable.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <time.h>
#include <vector>

namespace {

using fixture::kPlaylistFiles;

// The fixture's folder and the windows' own state folders; removed at exit.
QTemporaryDir* g_dir = nullptr;

double WallSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// In wall-clock seconds: the fastest add; each on a fresh, shown window, made and closed
// outside the timing.
void BM_WindowAddsOggPlaylist(benchmark::State& state)
{
    QStringList paths;
    for (const std::string& path :
         fixture::OggPlaylist(g_dir->path().toStdString(), state.range(0)))
        paths << QString::fromStdString(path);
    double best = 1e9;
    for (auto _ : state) {
        CMixerDlg dlg;
        dlg.show();
        QApplication::processEvents();
        auto* table = qobject_cast<PlaylistTable*>(dlg.GetDlgItem(IDC_PLAYLIST));
        const double start = WallSeconds();
        dlg.OpenFiles(paths);
        const double took = WallSeconds() - start;
        if (table->count() != kPlaylistFiles)
            state.SkipWithError("the window did not add every file");
        state.SetIterationTime(took);
        best = std::min(best, took);
    }
    state.counters["files"] = kPlaylistFiles;
    state.counters["add_s"] = best;
}

} // namespace

BENCHMARK(BM_WindowAddsOggPlaylist)
    ->ArgName("seconds")
    ->Arg(81)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    g_dir = &dir;
    // The window keeps its recovery file and settings here, never in the user's folders.
    qputenv("XDG_STATE_HOME", (dir.path() + "/state").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
