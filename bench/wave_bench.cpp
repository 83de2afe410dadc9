#include "audio/CWaveFile.h"
#include "audio/OutputSink.h"
#include "support/WavFixture.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kTargetRate = 44100;
// 4 MiB of 16-bit stereo frames: larger than the caches the file passes through.
constexpr uint32_t kFrames = 1u << 20;

std::string ScratchPath(const char* name)
{
    return (std::filesystem::temp_directory_path() /
            ("velmira_bench_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

// A canonical 16-bit file of kFrames frames at `rate` with `channels` channels.
std::string WriteInput(int channels, int rate)
{
    const uint32_t samples = kFrames * static_cast<uint32_t>(channels);
    fixture::Bytes bytes = fixture::WavHeader(channels, rate, 16, samples * 2);
    for (uint32_t k = 0; k < samples; ++k)
        fixture::PutU16(bytes, (k * 2654435761u) >> 16);
    const std::string path = ScratchPath(channels == 2 ? "stereo.wav" : "mono.wav");
    fixture::WriteBytes(path, bytes);
    return path;
}

// One delivered frame per iteration, starting over at the first frame when the input's
// frames are used up.
void ReadFrames(benchmark::State& state, int channels, int rate)
{
    const std::string path = WriteInput(channels, rate);
    CWaveFile wave;
    if (wave.OpenRead(path, kTargetRate) != 0) {
        state.SkipWithError("cannot open the input");
        return;
    }
    const int64_t start = wave.GetReadPos();
    const uint32_t delivered = (kFrames - 1) * static_cast<uint32_t>(kTargetRate / rate) + 1;
    uint32_t left = delivered;
    Frame frame;
    for (auto _ : state) {
        if (wave.ReadFrame(frame) != 0) {
            state.SkipWithError("read error");
            break;
        }
        benchmark::DoNotOptimize(frame);
        if (--left == 0) {
            wave.SetReadPos(start);
            left = delivered;
        }
    }
    state.SetItemsProcessed(state.iterations());
    wave.Close();
    std::remove(path.c_str());
}

void BM_ReadFrameStereo44100(benchmark::State& state)
{
    ReadFrames(state, 2, 44100);
}
BENCHMARK(BM_ReadFrameStereo44100);

void BM_ReadFrameMono22050(benchmark::State& state)
{
    ReadFrames(state, 1, 22050);
}
BENCHMARK(BM_ReadFrameMono22050);

// Reference for the figures above on a busy machine: the bare decoding of the same
// frames from memory, with no file, cache or rate handling around it.
void BM_DecodeFrameFromMemoryBaseline(benchmark::State& state)
{
    std::vector<uint8_t> bytes(size_t{kFrames} * 4);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    size_t at = 0;
    Frame frame;
    for (auto _ : state) {
        frame.left = static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8));
        frame.right = static_cast<int16_t>(bytes[at + 2] | (bytes[at + 3] << 8));
        benchmark::DoNotOptimize(frame);
        at += 4;
        if (at == bytes.size())
            at = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeFrameFromMemoryBaseline);

// One frame appended per iteration; the output is started afresh every kFrames frames
// so that the file stays small. On /dev/null only the writer's own cost remains.
// Through the CWaveFile writer itself, and through the output sink the run writes to
// (the WAV sink for a .wav name, the FLAC encoder for a .flac name).
void WriteFrames(benchmark::State& state, const std::string& path)
{
    CWaveFile wave;
    if (wave.CreateWrite(path, kTargetRate) != 0) {
        state.SkipWithError("cannot create the output");
        return;
    }
    uint32_t written = 0;
    for (auto _ : state) {
        const auto sample = static_cast<int16_t>(written);
        if (wave.WriteFrame(Frame{sample, static_cast<int16_t>(-sample)}) != 0) {
            state.SkipWithError("write error");
            break;
        }
        if (++written == kFrames) {
            if (wave.CreateWrite(path, kTargetRate) != 0) {
                state.SkipWithError("cannot start the output afresh");
                break;
            }
            written = 0;
        }
    }
    state.SetItemsProcessed(state.iterations());
    wave.Close();
}

void BM_WriteFrame(benchmark::State& state)
{
    const std::string path = ScratchPath("out.wav");
    WriteFrames(state, path);
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteFrame);

void BM_WriteFrameToDevNull(benchmark::State& state)
{
    WriteFrames(state, "/dev/null");
}
BENCHMARK(BM_WriteFrameToDevNull);

void WriteFramesToSink(benchmark::State& state, const std::string& path)
{
    const std::unique_ptr<OutputSink> sink = OutputSink::ForPath(path);
    if (sink->Create(path, kTargetRate, kFrames, {}) != 0) {
        state.SkipWithError("cannot create the output");
        return;
    }
    uint32_t written = 0;
    for (auto _ : state) {
        const auto sample = static_cast<int16_t>(written);
        if (sink->WriteFrame(Frame{sample, static_cast<int16_t>(-sample)}) != 0) {
            state.SkipWithError("write error");
            break;
        }
        if (++written == kFrames) {
            if (sink->Create(path, kTargetRate, kFrames, {}) != 0) {
                state.SkipWithError("cannot start the output afresh");
                break;
            }
            written = 0;
        }
    }
    state.SetItemsProcessed(state.iterations());
    sink->Close();
}

void BM_WriteFrameThroughSink(benchmark::State& state)
{
    const std::string path = ScratchPath("out.wav");
    WriteFramesToSink(state, path);
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteFrameThroughSink);

void BM_WriteFrameThroughSinkToDevNull(benchmark::State& state)
{
    WriteFramesToSink(state, "/dev/null");
}
BENCHMARK(BM_WriteFrameThroughSinkToDevNull);

void BM_WriteFrameToFlac(benchmark::State& state)
{
    const std::string path = ScratchPath("out.flac");
    WriteFramesToSink(state, path);
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteFrameToFlac);

} // namespace
