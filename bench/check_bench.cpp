// The beat check of ten minutes of a mix in WAV, Ogg Vorbis and MP3, each beside FFmpeg's
// decoder alone on the same file (libavformat and libavcodec, nothing converted), and the
// check's peak memory over ten minutes and over hours, which must stay flat.
//
// The machine may be shared: every figure is the fastest of a few runs, in wall time and in the
// process's CPU time (all threads), which other work on the machine disturbs less.

#include "audio/FrameSource.h"
#include "engine/measure/BeatCheck.h"
#include "support/EncodeAudio.h"
#include "support/SignalSource.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <ctime>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int64_t kTenMinutes = int64_t{kRate} * 600;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

double Seconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
double WallSeconds()
{
    return Seconds(CLOCK_MONOTONIC);
}
double CpuSeconds()
{
    return Seconds(CLOCK_PROCESS_CPUTIME_ID);
}

// Music (two tones under a slow swell) with a 150 / 157 Hz binaural tone 20 dB under it.
void MixFrame(int64_t n, double* left, double* right)
{
    const double t = static_cast<double>(n) / kRate;
    const double swell = 0.55 + 0.45 * std::sin(kTwoPi * 0.05 * t);
    *left = 0.3 * swell * std::sin(kTwoPi * 220.0 * t) + 0.03 * std::sin(kTwoPi * 150.0 * t);
    *right = 0.3 * swell * std::sin(kTwoPi * 330.0 * t) + 0.03 * std::sin(kTwoPi * 157.0 * t);
}

struct Folder
{
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("velmira_check_bench_" + std::to_string(::getpid()));
    Folder() { std::filesystem::create_directories(path); }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// The ten minutes in a format, made once.
std::string TenMinutes(const char* name)
{
    static Folder folder;
    const std::string path = (folder.path / name).string();
    if (std::filesystem::exists(path))
        return path;
    const std::string ending = std::filesystem::path(name).extension().string();
    const fixture::AudioFormat format = ending == ".wav" ? fixture::AudioFormat{"wav", "pcm_s16le"}
                                        : ending == ".ogg"
                                            ? fixture::AudioFormat{"ogg", "libvorbis"}
                                            : fixture::AudioFormat{"mp3", "libmp3lame"};
    fixture::EncodeAudio(path, format, kTenMinutes, [](int64_t first, int count, double* out) {
        for (int i = 0; i < count; ++i)
            MixFrame(first + i, &out[2 * i], &out[2 * i + 1]);
    });
    return path;
}

// FFmpeg's decoder alone: every packet of the first audio stream decoded, nothing converted.
// The frames decoded.
int64_t DecodeAlone(const std::string& path)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return -1;
    avformat_find_stream_info(format, nullptr);
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, format->streams[stream]->codecpar);
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int64_t frames = 0;
    const auto drain = [&] {
        while (avcodec_receive_frame(context, frame) == 0)
            frames += frame->nb_samples;
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream && avcodec_send_packet(context, packet) == 0)
            drain();
        av_packet_unref(packet);
    }
    avcodec_send_packet(context, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return frames;
}

// The whole check of a file: opened, read and worked out on every core. Its windows.
size_t CheckFile(const std::string& path)
{
    SourceFailure failure;
    const std::unique_ptr<FrameSource> source = OpenFrameSource(path, failure);
    size_t windows = 0;
    if (source)
        BeatCheck({}).Run(*source, [&](const BeatWindow&) { ++windows; });
    return windows;
}

const char* const kFiles[] = {"mix.wav", "mix.ogg", "mix.mp3"};

// Each iteration times the check and FFmpeg's decode of the same file, side by side.
void BM_CheckTenMinutes(benchmark::State& state)
{
    const std::string path = TenMinutes(kFiles[state.range(0)]);
    state.SetLabel(kFiles[state.range(0)]);
    double bestCheck = 1e9;
    double bestDecode = 1e9;
    double bestCheckCpu = 1e9;
    double bestDecodeCpu = 1e9;
    for (auto _ : state) {
        double start = WallSeconds();
        double startCpu = CpuSeconds();
        benchmark::DoNotOptimize(DecodeAlone(path));
        bestDecode = std::min(bestDecode, WallSeconds() - start);
        bestDecodeCpu = std::min(bestDecodeCpu, CpuSeconds() - startCpu);
        start = WallSeconds();
        startCpu = CpuSeconds();
        benchmark::DoNotOptimize(CheckFile(path));
        const double check = WallSeconds() - start;
        bestCheckCpu = std::min(bestCheckCpu, CpuSeconds() - startCpu);
        bestCheck = std::min(bestCheck, check);
        state.SetIterationTime(check);
    }
    state.counters["check_s"] = bestCheck;
    state.counters["decode_alone_s"] = bestDecode;
    state.counters["ratio_to_decode"] = bestCheck / bestDecode;
    state.counters["check_cpu_s"] = bestCheckCpu;
    state.counters["decode_alone_cpu_s"] = bestDecodeCpu;
    state.counters["cpu_ratio_to_decode"] = bestCheckCpu / bestDecodeCpu;
}

// The check of a made signal (no file, nothing held) of state.range(0) seconds: the process's
// peak memory after it, which the longer signal must not raise.
void BM_CheckPeakMemory(benchmark::State& state)
{
    // One second of the mix, repeated: cheap to make, and the windows see a steady beat.
    std::vector<double> second(2 * kRate);
    for (int n = 0; n < kRate; ++n)
        MixFrame(n, &second[2 * n], &second[2 * n + 1]);
    const auto frames = static_cast<uint64_t>(state.range(0)) * kRate;
    for (auto _ : state) {
        fixture::SignalSource source(
            [&](uint64_t n, double* l, double* r) {
                const size_t k = 2 * static_cast<size_t>(n % kRate);
                *l = second[k];
                *r = second[k + 1];
            },
            frames);
        size_t windows = 0;
        BeatCheck({}).Run(source, [&](const BeatWindow&) { ++windows; });
        benchmark::DoNotOptimize(windows);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace

BENCHMARK(BM_CheckTenMinutes)
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kSecond);
// Ten minutes first, then two hours: peak_rss_mb stays where ten minutes left it.
BENCHMARK(BM_CheckPeakMemory)->Arg(600)->Arg(7200)->Iterations(1)->Unit(benchmark::kSecond);
