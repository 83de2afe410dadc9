#pragma once

#include "engine/measure/MixMeter.h"
#include "support/WavFixture.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace fixture {

// The figures of a plain 16-bit stereo WAV file's samples (44-byte header), worked out from
// the file itself: the peak and the full-scale samples counted here, the loudness by a
// fresh meter.
inline MixReport MeasureWav(const std::string& path)
{
    const Bytes file = ReadBytes(path);
    const uint32_t frames = file.size() < 44 ? 0 : GetU32(file, 40) / 4;
    const auto sample = [&file](uint32_t k) {
        return static_cast<int16_t>(file[44 + 2 * k] | file[45 + 2 * k] << 8);
    };
    MixMeter meter;
    meter.Start();
    int peak = 0;
    uint64_t fullScale = 0;
    for (uint32_t n = 0; n < frames; ++n) {
        meter.Add(Frame{sample(2 * n), sample(2 * n + 1)});
        for (const int s : {sample(2 * n), sample(2 * n + 1)}) {
            peak = std::max(peak, std::abs(s));
            fullScale += s >= 32767 || s <= -32767 ? 1 : 0;
        }
    }
    MixReport report = meter.Finish();
    report.peakSample = peak;
    report.fullScaleSamples = fullScale;
    report.frames = frames;
    return report;
}

} // namespace fixture
