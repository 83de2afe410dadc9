#include "WaveFuzzHarness.h"

#include "ScratchFile.h"
#include "audio/CWaveFile.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int kTargetRate = 44100;
// Delivered frames read at most: every frame of a 4 KiB input (8-bit mono at 11025 Hz
// gives 16384), while a data size claiming gigabytes still finishes quickly.
constexpr uint64_t kMaxFrames = 20000;
constexpr int kFramesBeyond = 300;

bool IsSilent(const Frame& f)
{
    return f.left == 0 && f.right == 0;
}

// Frames an accepted input delivers before the silence: N at its own rate, or
// (N - 1) * f + 1 when up-sampled by f.
uint64_t OwnFrames(uint32_t frames, int step)
{
    return frames == 0 ? 0 : (static_cast<uint64_t>(frames) - 1) * step + 1;
}

std::string CheckRefused(CWaveFile& wave)
{
    if (wave.IsOpen())
        return "a refused input was left open";
    Frame f{1, 1};
    if (wave.ReadFrame(f) != 0 || !IsSilent(f))
        return "a refused input delivered a frame";
    return {};
}

std::string ReadAllFrames(CWaveFile& wave)
{
    const int rate = wave.GetSampleRate();
    if (rate != 11025 && rate != 22050 && rate != 44100)
        return "an input with rate " + std::to_string(rate) + " was accepted";
    const uint64_t own = OwnFrames(wave.GetFrameCount(), kTargetRate / rate);
    Frame f;
    for (uint64_t i = 0; i < std::min(own, kMaxFrames); ++i) {
        if (wave.ReadFrame(f) != 0)
            return "a read error inside the data";
    }
    if (own > kMaxFrames)
        return {};
    for (int i = 0; i < kFramesBeyond; ++i) {
        if (wave.ReadFrame(f) != 0 || !IsSilent(f))
            return "a frame past the end of the data was not silence";
    }
    return {};
}

// A second reader continuing from a position of the first delivers the same input frames.
std::string CheckHandOver(CWaveFile& first, const std::string& path, int64_t position)
{
    CWaveFile second;
    if (second.OpenRead(path, kTargetRate) != 0)
        return "the same input was refused the second time";
    first.SetReadPos(position);
    second.SetReadPos(position);
    for (int i = 0; i < 64; ++i) {
        Frame a;
        Frame b;
        if (first.ReadFrame(a) != 0 || second.ReadFrame(b) != 0)
            return "a read error after SetReadPos";
        if (a.left != b.left || a.right != b.right)
            return "two readers at the same position delivered different frames";
    }
    // Stray positions stay harmless.
    Frame f;
    for (int64_t stray : {std::numeric_limits<int64_t>::min(), int64_t{-1}, int64_t{1},
                          std::numeric_limits<int64_t>::max()}) {
        second.SetReadPos(stray);
        for (int i = 0; i < 8; ++i) {
            if (second.ReadFrame(f) != 0)
                return "a read error after a stray SetReadPos";
        }
    }
    return {};
}

} // namespace

std::string ReplayWaveInput(const uint8_t* data, size_t size)
{
    static const ScratchFile scratch;
    if (!scratch.Write(data, size))
        return "cannot write the scratch file";
    CWaveFile wave;
    if (wave.OpenRead(scratch.Path(), kTargetRate) != 0)
        return CheckRefused(wave);
    const int64_t start = wave.GetReadPos();
    std::string fault = ReadAllFrames(wave);
    if (fault.empty())
        fault = CheckHandOver(wave, scratch.Path(), start);
    wave.Close();
    if (fault.empty() && wave.IsOpen())
        fault = "Close left the input open";
    return fault;
}
