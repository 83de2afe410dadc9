// A whole render run of ten minutes of generated 44100 Hz stereo music with the default
// settings, beside a floor: the per-frame sin() and pow() calls of the plain arithmetic alone
// on as many frames (the run itself works its pow() calls out once per level before the mix,
// so only the sines of the floor remain in it). Also the same mix from an MP3, a FLAC and an
// Ogg Vorbis entry, the same mix with one job and on every core side by side, the lengths of a
// 31-file Ogg playlist and its mix with one job and on every core, the peak resident memory of
// a one-hour mix, the cost of the mix's report beside the mix, and the mix into an MP3 and an
// Opus file, and brought to a loudness target, beside the WAV.

#include "audio/EncoderSink.h"
#include "audio/FrameSource.h"
#include "audio/OutputFormat.h"
#include "engine/measure/MixMeter.h"
#include "engine/measure/MusicEnvelope.h"
#include "engine/model/CBeatCurve.h"
#include "engine/model/CurvePresets.h"
#include "engine/model/MixLanes.h"
#include "engine/model/MixSettings.h"
#include "engine/model/PlaylistEntry.h"
#include "engine/run/CRenderRun.h"
#include "engine/run/IRenderHost.h"
#include "engine/run/RenderWorkers.h"
#include "engine/sound/BlendConstants.h"
#include "platform/SystemServices.h"
#include "support/EncodeAudio.h"
#include "support/WavFixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// Process CPU time in seconds (user and system): on a shared machine it is the figure
// that other load disturbs least; the system time of the output writes is in it.
double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

constexpr uint32_t kRate = 44100;
constexpr uint32_t kTenMinutes = kRate * 600;
constexpr double kTwoPi = 6.283185307179586;

// The folder of the fixture and the output, once made; removed at exit.
std::filesystem::path g_dir;

struct Cleanup
{
    ~Cleanup()
    {
        std::error_code ignored;
        if (!g_dir.empty())
            std::filesystem::remove_all(g_dir, ignored);
    }
};

// Ten minutes of two tones under a slow swell, written in pieces so that the fixture
// itself never sits in memory.
std::string MusicFile()
{
    static const std::string path = [] {
        g_dir = std::filesystem::temp_directory_path() /
                ("velmira_render_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(g_dir);
        const std::string file = (g_dir / "music.wav").string();
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        fixture::Bytes bytes = fixture::WavHeader(2, kRate, 16, kTenMinutes * 4);
        for (uint32_t n = 0; n < kTenMinutes; ++n) {
            const double t = static_cast<double>(n) / kRate;
            const double swell = 0.55 + 0.45 * std::sin(kTwoPi * 0.05 * t);
            fixture::PutU16(bytes, static_cast<uint16_t>(static_cast<int16_t>(
                                       20000.0 * swell * std::sin(kTwoPi * 220.0 * t))));
            fixture::PutU16(bytes, static_cast<uint16_t>(static_cast<int16_t>(
                                       20000.0 * swell * std::sin(kTwoPi * 330.0 * t))));
            if (bytes.size() >= 1 << 20) {
                out.write(reinterpret_cast<const char*>(bytes.data()),
                          static_cast<std::streamsize>(bytes.size()));
                bytes.clear();
            }
        }
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return file;
    }();
    return path;
}

// A host that always answers go on.
class BenchHost : public IRenderHost
{
public:
    void ShowMessage(int, const std::string& text, const std::string&) override { failure = text; }
    void SetRemainingText(const std::string&) override {}
    void ShowProgress(int, const ProgressFigures&) override {}
    Answer GoOnOrStop() override { return Answer::GoOn; }
    int64_t WallClockSeconds() override { return ::WallClockSeconds(); }
    void HideAndShowCompletion(const MixReport&) override { completed = true; }

    std::string failure;
    bool completed = false;
};

double WallSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Took
{
    double cpu; // s, the whole process
    double wall;
};

// The same ten minutes of music as a file of another format, made once from the WAV file.
std::string EncodedMusicFile(const fixture::AudioFormat& format, const std::string& name)
{
    const std::string path = (std::filesystem::path(MusicFile()).parent_path() / name).string();
    if (std::filesystem::exists(path))
        return path;
    SourceFailure failure;
    const std::unique_ptr<FrameSource> wav = OpenFrameSource(MusicFile(), failure);
    std::vector<Frame> block;
    fixture::EncodeAudio(path, format, kTenMinutes, [&](int64_t, int count, double* out) {
        block.resize(static_cast<size_t>(count));
        wav->Read(block.data(), block.size());
        for (size_t i = 0; i < block.size(); ++i) {
            out[2 * i] = block[i].left / 32768.0;
            out[2 * i + 1] = block[i].right / 32768.0;
        }
    });
    return path;
}

// The music file of a source kind: 0 WAV, 1 MP3 (LAME), 2 FLAC, 3 Ogg Vorbis.
std::string MusicFileOfKind(int64_t kind)
{
    if (kind == 1)
        return EncodedMusicFile({"mp3", "libmp3lame"}, "music.mp3");
    if (kind == 2)
        return EncodedMusicFile({"flac", "flac"}, "music.flac");
    if (kind == 3)
        return EncodedMusicFile({"ogg", "libvorbis"}, "music.ogg");
    return MusicFile();
}

using fixture::kPlaylistFiles;

// kPlaylistFiles Ogg Vorbis files of `seconds` each, a different tone in each, made once.
std::vector<std::string> OggPlaylist(int64_t seconds)
{
    MusicFile(); // makes the folder
    return fixture::OggPlaylist(g_dir.string(), seconds);
}

// Renders as velmira-render renders to a file with no report, unless `measure` asks for the
// report's figures (as the window and --report do).
Took Render(int entries, int harmonics, int jobs, benchmark::State& state,
            const std::string& music = MusicFile(), bool measure = false,
            ToneForm form = ToneForm::Binaural, NoiseColor noise = NoiseColor::Off,
            const std::string& outputName = "out.wav",
            std::optional<double> loudness = std::nullopt, const MixLanes* lanes = nullptr,
            MusicBeat musicBeat = MusicBeat::Off)
{
    // Added as the window adds it (the MP3's length counted by decoding), outside the timing.
    PlaylistEntry entry;
    if (ReadEntry(music, entry).error != SourceError::None)
        state.SkipWithError(("cannot read " + music).c_str());
    std::vector<PlaylistEntry> playlist;
    for (int i = 0; i < entries; ++i)
        playlist.push_back(entry);
    CBeatCurve curve;
    BuildDefaultCurve(curve);
    MixParams params;
    params.outputPath = (std::filesystem::path(MusicFile()).parent_path() / outputName).string();
    params.entries = playlist;
    params.totalFrames = static_cast<uint32_t>(entry.seconds * entries) * kRate;
    params.fadeSeconds = entries > 1 ? 0 : 10;
    params.sound.mediumTone = harmonics;
    params.sound.highTone = harmonics;
    params.curve = &curve;
    params.lanes = lanes;
    params.jobs = jobs;
    params.measure = measure;
    params.sound.form = form;
    params.sound.noise = noise;
    params.sound.musicBeat = musicBeat;
    params.loudnessLufs = loudness;
    BenchHost host;
    CRenderRun run(host);
    run.SetParams(params);
    const double cpu = CpuSeconds();
    const double wall = WallSeconds();
    run.RunMix();
    const Took took{CpuSeconds() - cpu, WallSeconds() - wall};
    if (!host.completed)
        state.SkipWithError(("render failed: " + host.failure).c_str());
    return took;
}

double RenderSeconds(int entries, int harmonics, benchmark::State& state,
                     const std::string& music = MusicFile(), bool measure = false)
{
    return Render(entries, harmonics, 1, state, music, measure).cpu;
}

// The per-frame sin() and pow() calls of a mix alone: 2 sines without harmonics, 6 with
// both, and one power, on arguments shaped like the generator's and the blend's.
double FloorSeconds(int harmonics)
{
    const int partials = harmonics ? 3 : 1;
    double carrier = 110.0;
    double right = 130.0;
    double scale = 3.051850947599719e-05;
    double exponent = BlendConstants::FromSettings(50, 10).p; // the default dynamics
    benchmark::DoNotOptimize(carrier);
    benchmark::DoNotOptimize(right);
    benchmark::DoNotOptimize(scale);
    benchmark::DoNotOptimize(exponent);
    uint32_t rightFrame = 0;
    const double start = CpuSeconds();
    for (uint32_t frame = 0; frame < kTenMinutes; ++frame) {
        const double t = static_cast<double>(frame) / 44100.0;
        const double tr = static_cast<double>(rightFrame) / 44100.0;
        for (int k = 1; k <= partials; ++k) {
            benchmark::DoNotOptimize(std::sin(t * (k * carrier) * kTwoPi));
            benchmark::DoNotOptimize(std::sin(tr * (k * right) * kTwoPi));
        }
        benchmark::DoNotOptimize(std::pow((frame % 32769u) * scale, exponent));
        rightFrame = rightFrame + 1 == 3393 ? 0 : rightFrame + 1;
    }
    return CpuSeconds() - start;
}

// Ten minutes rendered per iteration, each timed beside the floor in CPU seconds; the
// figures use the fastest of each (the machine is shared).
void BM_RenderTenMinutes(benchmark::State& state)
{
    const int harmonics = static_cast<int>(state.range(0));
    double bestRender = 1e9;
    double bestFloor = 1e9;
    for (auto _ : state) {
        bestFloor = std::min(bestFloor, FloorSeconds(harmonics));
        const double render = RenderSeconds(1, harmonics, state);
        bestFloor = std::min(bestFloor, FloorSeconds(harmonics));
        state.SetIterationTime(render);
        bestRender = std::min(bestRender, render);
    }
    state.counters["x_real_time"] = 600.0 / bestRender;
    state.counters["floor_s"] = bestFloor;
    state.counters["ratio_to_floor"] = bestRender / bestFloor;
}

// Ten minutes from a WAV, an MP3, a FLAC and an Ogg Vorbis entry with the same music
// (harmonics on): what decoding adds to the mix's own cost, in CPU seconds with one job and in
// wall-clock seconds on every core (the music decoded ahead beside the workers). add_s is the
// CPU time of adding the entry (its length found).
void BM_RenderTenMinutesFrom(benchmark::State& state)
{
    const std::string music = MusicFileOfKind(state.range(0));
    const int cores = RenderWorkers::DefaultThreads();
    double bestRender = 1e9;
    double bestAdd = 1e9;
    double bestAll = 1e9;
    for (auto _ : state) {
        const double start = CpuSeconds();
        PlaylistEntry entry;
        ReadEntry(music, entry);
        bestAdd = std::min(bestAdd, CpuSeconds() - start);
        const double render = RenderSeconds(1, 1, state, music);
        state.SetIterationTime(render);
        bestRender = std::min(bestRender, render);
        bestAll = std::min(bestAll, Render(1, 1, cores, state, music).wall);
    }
    state.counters["x_real_time"] = 600.0 / bestRender;
    state.counters["render_s"] = bestRender;
    state.counters["add_s"] = bestAdd;
    state.counters["all_cores_wall_s"] = bestAll;
}

// The default ten-minute mix with one job and with one per core, alternately, in wall-clock
// seconds: the fastest of each, and how many times faster all cores are; the least CPU time
// of each; beside them all cores measuring the report's figures too.
void BM_TenMinutesOneJobAndAllCores(benchmark::State& state)
{
    const int cores = RenderWorkers::DefaultThreads();
    double bestOne = 1e9;
    double cpuOne = 1e9;
    double bestAll = 1e9;
    double cpuAll = 1e9;
    double bestMeasured = 1e9;
    for (auto _ : state) {
        const Took one = Render(1, 0, 1, state);
        bestOne = std::min(bestOne, one.wall);
        cpuOne = std::min(cpuOne, one.cpu);
        bestMeasured = std::min(bestMeasured, Render(1, 0, cores, state, MusicFile(), true).wall);
        const Took all = Render(1, 0, cores, state);
        state.SetIterationTime(all.wall);
        if (all.wall < bestAll) {
            bestAll = all.wall;
            cpuAll = all.cpu;
        }
    }
    state.counters["cores"] = cores;
    state.counters["one_job_s"] = bestOne;
    state.counters["one_job_cpu_s"] = cpuOne;
    state.counters["all_cores_s"] = bestAll;
    state.counters["all_cores_cpu_s"] = cpuAll;
    state.counters["speed_up"] = bestOne / bestAll;
    state.counters["all_cores_measured_s"] = bestMeasured;
}

// The lengths of kPlaylistFiles Ogg files of state.range(0) seconds each (81 s: 42 minutes
// in all) found as velmira-render finds them, in wall-clock seconds: the fastest.
void BM_LengthsOfOggPlaylist(benchmark::State& state)
{
    const std::vector<std::string> paths = OggPlaylist(state.range(0));
    double best = 1e9;
    for (auto _ : state) {
        const double start = WallSeconds();
        std::vector<PlaylistEntry> entries;
        for (const SourceFailure& failure : ReadEntries(paths, entries))
            if (failure.error != SourceError::None)
                state.SkipWithError("an Ogg file was refused");
        const double took = WallSeconds() - start;
        state.SetIterationTime(took);
        best = std::min(best, took);
    }
    state.counters["files"] = kPlaylistFiles;
    state.counters["lengths_s"] = best;
}

// A playlist of kPlaylistFiles Ogg files of state.range(0) seconds each, cross-faded, mixed
// with one job and with one per core, in wall-clock seconds (the fastest of each).
void BM_OggPlaylistOneJobAndAllCores(benchmark::State& state)
{
    const std::vector<std::string> paths = OggPlaylist(state.range(0));
    std::vector<PlaylistEntry> entries;
    for (const SourceFailure& failure : ReadEntries(paths, entries))
        if (failure.error != SourceError::None)
            state.SkipWithError("an Ogg file was refused");
    const auto render = [&](int jobs) {
        CBeatCurve curve;
        BuildDefaultCurve(curve);
        MixParams params;
        params.outputPath = (g_dir / "playlist.wav").string();
        params.entries = entries;
        params.fadeSeconds = 1;
        params.totalFrames = static_cast<uint32_t>(TotalMixFrames(entries, params.fadeSeconds));
        params.curve = &curve;
        params.jobs = jobs;
        BenchHost host;
        CRenderRun run(host);
        run.SetParams(params);
        const double wall = WallSeconds();
        run.RunMix();
        if (!host.completed)
            state.SkipWithError(("render failed: " + host.failure).c_str());
        return WallSeconds() - wall;
    };
    const int cores = RenderWorkers::DefaultThreads();
    double bestOne = 1e9;
    double bestAll = 1e9;
    for (auto _ : state) {
        bestOne = std::min(bestOne, render(1));
        const double all = render(cores);
        state.SetIterationTime(all);
        bestAll = std::min(bestAll, all);
    }
    state.counters["cores"] = cores;
    state.counters["one_job_s"] = bestOne;
    state.counters["all_cores_s"] = bestAll;
    state.counters["speed_up"] = bestOne / bestAll;
}

// Peak resident memory of the whole process after a one-hour mix (six ten-minute entries)
// from WAV, MP3 or FLAC entries (source 0, 1, 2) with `jobs` workers; run one at a time
// (--benchmark_filter) for a clean peak.
void BM_OneHourMixPeakMemory(benchmark::State& state)
{
    const std::string music = MusicFileOfKind(state.range(0));
    const int jobs = static_cast<int>(state.range(1));
    for (auto _ : state)
        state.SetIterationTime(Render(6, 1, jobs, state, music).wall);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// What the mix's report costs: the meter alone on ten minutes of frames (the music file's)
// beside the whole default ten-minute mix with one job measuring every frame it writes, in
// CPU seconds (the fastest of each).
void BM_ReportOfTenMinutes(benchmark::State& state)
{
    SourceFailure failure;
    const std::unique_ptr<FrameSource> source = OpenFrameSource(MusicFile(), failure);
    std::vector<Frame> music(kTenMinutes);
    source->Read(music.data(), music.size());
    double bestMeter = 1e9;
    double bestRender = 1e9;
    for (auto _ : state) {
        const double start = CpuSeconds();
        MixMeter meter;
        meter.Start();
        for (const Frame& frame : music)
            meter.Add(frame);
        benchmark::DoNotOptimize(meter.Finish());
        const double metered = CpuSeconds() - start;
        bestMeter = std::min(bestMeter, metered);
        bestRender = std::min(bestRender, RenderSeconds(1, 0, state, MusicFile(), true));
        state.SetIterationTime(metered);
    }
    state.counters["meter_s"] = bestMeter;
    state.counters["render_s"] = bestRender;
    state.counters["share_of_render"] = bestMeter / bestRender;
}

// The default ten-minute mix with one job in each tone form, with and without a noise bed
// (form 0 binaural, 1 monaural, 2 isochronic; noise 0 off, 1 white, 2 pink, 3 brown), in CPU
// seconds beside the binaural mix without noise: what a form or a noise costs.
void BM_ToneFormsOfTenMinutes(benchmark::State& state)
{
    const auto form = static_cast<ToneForm>(state.range(0));
    const auto noise = static_cast<NoiseColor>(state.range(1));
    double best = 1e9;
    double bestBinaural = 1e9;
    for (auto _ : state) {
        const double cpu = Render(1, 0, 1, state, MusicFile(), false, form, noise).cpu;
        bestBinaural = std::min(bestBinaural, Render(1, 0, 1, state).cpu);
        state.SetIterationTime(cpu);
        best = std::min(best, cpu);
    }
    state.counters["render_s"] = best;
    state.counters["binaural_s"] = bestBinaural;
    state.counters["ratio_to_binaural"] = best / bestBinaural;
}

// The default ten-minute mix with one job, its noise pink, with every lane moving (the carrier
// gliding 110 -> 90 -> 140 Hz, the tone, noise and music levels rising and falling) beside the
// same mix with its lanes flat, in CPU seconds: what moving lanes cost.
void BM_MovingLanesOfTenMinutes(benchmark::State& state)
{
    MixLanes lanes;
    lanes.Set(Lane::Carrier, {{0.0, 110.0}, {0.4, 90.0}, {1.0, 140.0}});
    lanes.Set(Lane::Tone, {{0.0, 100.0}, {0.5, 60.0}, {1.0, 90.0}});
    lanes.Set(Lane::Noise, {{0.0, 10.0}, {0.3, 50.0}, {1.0, 20.0}});
    lanes.Set(Lane::Music, {{0.0, 80.0}, {0.6, 100.0}, {1.0, 70.0}});
    double best = 1e9;
    double bestFlat = 1e9;
    for (auto _ : state) {
        const double cpu = Render(1, 0, 1, state, MusicFile(), false, ToneForm::Binaural,
                                  NoiseColor::Pink, "out.wav", std::nullopt, &lanes)
                               .cpu;
        bestFlat = std::min(
            bestFlat,
            Render(1, 0, 1, state, MusicFile(), false, ToneForm::Binaural, NoiseColor::Pink).cpu);
        state.SetIterationTime(cpu);
        best = std::min(best, cpu);
    }
    state.counters["lanes_s"] = best;
    state.counters["flat_s"] = bestFlat;
    state.counters["ratio_to_flat"] = best / bestFlat;
}

// The default ten-minute mix on every core with the beat laid on the music (form 1 pulse,
// 2 swell, 3 shift) beside the same mix without it, alternately, in wall-clock seconds (the
// fastest of each): what the music beat costs.
void BM_MusicBeatOfTenMinutes(benchmark::State& state)
{
    const auto beat = static_cast<MusicBeat>(state.range(0));
    const int jobs = RenderWorkers::DefaultThreads();
    double best = 1e9;
    double bestOff = 1e9;
    for (auto _ : state) {
        const double wall = Render(1, 0, jobs, state, MusicFile(), false, ToneForm::Binaural,
                                   NoiseColor::Off, "out.wav", std::nullopt, nullptr, beat)
                                .wall;
        bestOff = std::min(bestOff, Render(1, 0, jobs, state).wall);
        state.SetIterationTime(wall);
        best = std::min(best, wall);
    }
    state.counters["beat_s"] = best;
    state.counters["off_s"] = bestOff;
    state.counters["ratio_to_off"] = best / bestOff;
}

// The default ten-minute mix on every core into a WAV, an MP3 and an Opus file (output 0, 1,
// 2; the encoders at their default quality, on every job's thread or a thread of their own),
// into a WAV brought to -16 LUFS (3: measured first, then written through the gain), and into
// an Ogg Vorbis, an M4A and a FLAC file (4, 5, 6), alternately with the plain WAV, in
// wall-clock seconds (the fastest of each): what encoding or a loudness target adds to the
// mix's time.
void BM_TenMinutesIntoEachFormat(benchmark::State& state)
{
    const char* const names[] = {"out.wav", "out.mp3", "out.opus", "loud.wav",
                                 "out.ogg", "out.m4a", "out.flac"};
    const std::string name = names[state.range(0)];
    const std::optional<double> loudness =
        state.range(0) == 3 ? std::optional<double>(-16.0) : std::nullopt;
    const int cores = RenderWorkers::DefaultThreads();
    double best = 1e9;
    double cpu = 1e9;
    double bestWav = 1e9;
    for (auto _ : state) {
        const Took took = Render(1, 0, cores, state, MusicFile(), false, ToneForm::Binaural,
                                 NoiseColor::Off, name, loudness);
        bestWav = std::min(bestWav, Render(1, 0, cores, state).wall);
        state.SetIterationTime(took.wall);
        if (took.wall < best) {
            best = took.wall;
            cpu = took.cpu;
        }
    }
    state.counters["cores"] = cores;
    state.counters["wall_s"] = best;
    state.counters["cpu_s"] = cpu;
    state.counters["wav_wall_s"] = bestWav;
    state.counters["ratio_to_wav"] = best / bestWav;
}

// The ten-minute mix (rendered once into a WAV outside the timing) read back and encoded at
// its format's default quality by one encoder from start to end, and in segments with one
// job and with `cores` jobs, one after another in each iteration, in wall-clock seconds (the
// fastest of each). The segments with one job and with two give the part that waits for no
// segment and the part the segments share out (Amdahl: T1 = s + p, T2 = s + p / 2), from
// which the time on 8 cores with 8 jobs is projected (s + p / 8).
void BM_EncodeTenMinutes(benchmark::State& state)
{
    const OutputFormat& format = OutputFormat::All()[static_cast<size_t>(state.range(0))];
    static const std::string mix = [&state] {
        Render(1, 0, RenderWorkers::DefaultThreads(), state, MusicFile(), false, ToneForm::Binaural,
               NoiseColor::Off, "mix.wav");
        return (g_dir / "mix.wav").string();
    }();
    const std::string out = (g_dir / (std::string("encoded") + format.extension)).string();
    const auto encode = [&](int jobs, bool segmented) {
        SourceFailure failure;
        const std::unique_ptr<FrameSource> source = OpenFrameSource(mix, failure);
        if (source == nullptr) {
            state.SkipWithError(("cannot read " + mix).c_str());
            return 0.0;
        }
        const uint64_t frames = source->GetFrameCount();
        EncoderSink sink(format, format.quality.defaultValue, jobs, segmented);
        std::vector<Frame> block(OutputSink::kBlockFrames);
        const double start = WallSeconds();
        bool failed = sink.Create(out, kRate, frames, {}) != 0;
        for (uint64_t at = 0; !failed && at < frames; at += block.size()) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), frames - at));
            failed = source->Read(block.data(), n) != SourceError::None ||
                     sink.WriteFrames(block.data(), n) != n;
        }
        failed = sink.Finish(frames) != 0 || failed;
        sink.Close();
        if (failed)
            state.SkipWithError(("cannot encode " + out).c_str());
        return WallSeconds() - start;
    };
    const int cores = RenderWorkers::DefaultThreads();
    double one = 1e9;
    double segmentsOne = 1e9;
    double segmentsTwo = 1e9;
    double segmentsAll = 1e9;
    for (auto _ : state) {
        const double took = encode(cores, true);
        state.SetIterationTime(took);
        segmentsAll = std::min(segmentsAll, took);
        one = std::min(one, encode(1, false));
        segmentsOne = std::min(segmentsOne, encode(1, true));
        segmentsTwo = std::min(segmentsTwo, cores == 2 ? segmentsAll : encode(2, true));
    }
    const double shared = std::max(0.0, 2 * (segmentsOne - segmentsTwo));
    const double serial = std::max(0.0, segmentsOne - shared);
    state.counters["cores"] = cores;
    state.counters["one_encoder_s"] = one;
    state.counters["segments_1job_s"] = segmentsOne;
    state.counters["segments_2jobs_s"] = segmentsTwo;
    state.counters["segments_all_s"] = segmentsAll;
    state.counters["ratio_to_one"] = segmentsAll / one;
    state.counters["projected_8cores_s"] = serial + shared / 8;
}

} // namespace

// The curve's loudness picture of a playlist of about ten hours (the kPlaylistFiles Ogg files
// of 81 s, over and over in an order that never repeats a pair), 1000 columns wide, after a change
// of the fade, as the window works it out with its cache: in wall-clock seconds, until the first
// picture (early_s: the cross- fades still to be read drawn as the entry fading out alone) and
// until the exact one (final_s). Each iteration is another fade, the cache warmed at the default
// one first.
void BM_FadeChangeOnTenHourPlaylist(benchmark::State& state)
{
    std::vector<PlaylistEntry> tracks;
    ReadEntries(OggPlaylist(81), tracks);
    // Round r takes the files in steps of r + 1 (31 is prime): no two entries in a row are
    // the same pair, so no entry's part is another's.
    std::vector<PlaylistEntry> playlist;
    for (size_t n = 0;
         TotalMixFrames(playlist, kFadeSetting.defaultValue) < uint64_t{10} * 3600 * kRate; ++n) {
        const size_t round = n / tracks.size();
        playlist.push_back(tracks[((round + 1) * n + round) % tracks.size()]);
    }
    constexpr int kColumns = 1000;
    EnvelopeCache cache;
    const double warmStart = WallSeconds();
    MusicEnvelope(playlist, kFadeSetting.defaultValue, kColumns, {}, &cache);
    const double warm = WallSeconds() - warmStart;
    int fade = kFadeSetting.defaultValue;
    double early = 1e9;
    double final = 1e9;
    uint64_t reads = 0;
    for (auto _ : state) {
        fade = fade == kFadeSetting.low ? kFadeSetting.high : fade - 1;
        const uint64_t readsBefore = cache.GetReads();
        const double start = WallSeconds();
        double first = 0.0;
        MusicEnvelope(playlist, fade, kColumns, {}, &cache,
                      [&](const std::vector<int>&) { first = WallSeconds() - start; });
        const double took = WallSeconds() - start;
        state.SetIterationTime(took);
        early = std::min(early, first > 0.0 ? first : took);
        final = std::min(final, took);
        reads = std::max(reads, cache.GetReads() - readsBefore);
    }
    state.counters["entries"] = static_cast<double>(playlist.size());
    state.counters["first_picture_s"] = warm;
    state.counters["early_s"] = early;
    state.counters["final_s"] = final;
    state.counters["files_read"] = static_cast<double>(reads);
}

BENCHMARK(BM_TenMinutesIntoEachFormat)
    ->ArgName("output")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(5)
    ->Arg(6)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_EncodeTenMinutes)
    ->ArgName("format")
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(5)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_MovingLanesOfTenMinutes)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);
BENCHMARK(BM_ToneFormsOfTenMinutes)
    ->ArgNames({"form", "noise"})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({0, 2})
    ->Args({0, 3})
    ->Args({2, 3})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_MusicBeatOfTenMinutes)
    ->ArgName("beat")
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_ReportOfTenMinutes)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);
BENCHMARK(BM_OneHourMixPeakMemory)
    ->ArgNames({"source", "jobs"})
    ->Args({0, 1})
    ->Args({0, 16})
    ->Args({1, 16})
    ->Args({2, 16})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_RenderTenMinutesFrom)
    ->ArgName("source")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_RenderTenMinutes)
    ->ArgName("harmonics")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kSecond);

BENCHMARK(BM_TenMinutesOneJobAndAllCores)->UseManualTime()->Iterations(5)->Unit(benchmark::kSecond);
BENCHMARK(BM_LengthsOfOggPlaylist)
    ->ArgName("seconds")
    ->Arg(81)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OggPlaylistOneJobAndAllCores)
    ->ArgName("seconds")
    ->Arg(81)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kSecond);

BENCHMARK(BM_FadeChangeOnTenHourPlaylist)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);

static const Cleanup cleanup;
