/*
 * Measures the mix. Add fills a fixed block, and MeasureBlock folds each full block into the peak,
 * the full-scale count and the libebur128 state. Finish measures the partial block left over, then
 * reads the integrated loudness and the loudness range. Start must run before any Add because it
 * sizes the block; calling it again discards the earlier measurement.
 */
#include "engine/MixMeter.h"

#include "engine/MixSettings.h"

#include <cmath>
#include <cstdlib>

MixMeter::~MixMeter()
{
    if (m_pState != nullptr)
        ebur128_destroy(&m_pState);
}

void MixMeter::Start()
{
    if (m_pState != nullptr)
        ebur128_destroy(&m_pState);
    // The histogram keeps the gating in fixed tables (0.1 LU steps): a day-long mix measures
    // without a list that grows every 100 ms.
    m_pState =
        ebur128_init(2, kOutputRate, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_HISTOGRAM);
    m_block.assign(2 * kBlockFrames, 0);
    m_nFill = 0;
    m_nFrames = 0;
    m_nPeak = 0;
    m_nFullScale = 0;
}

void MixMeter::MeasureBlock()
{
    int peak = m_nPeak;
    uint64_t fullScale = 0;
    for (uint32_t k = 0; k < 2 * m_nFill; ++k) {
        const int sample = m_block[k];
        const int magnitude = std::abs(sample);
        peak = magnitude > peak ? magnitude : peak;
        // abs(-32768) is 32768, so both extremes of a 16-bit sample count as full scale.
        fullScale += magnitude >= 32767 ? 1 : 0;
    }
    m_nPeak = peak;
    m_nFullScale += fullScale;
    // Peaks are still measured when libebur128 gave no state; the fill check skips an empty call
    // when Finish flushes.
    if (m_pState != nullptr && m_nFill > 0)
        ebur128_add_frames_short(m_pState, m_block.data(), m_nFill);
    m_nFrames += m_nFill;
    m_nFill = 0;
}

MixReport MixMeter::Finish()
{
    MeasureBlock();
    MixReport report;
    report.frames = m_nFrames;
    report.peakSample = m_nPeak;
    report.fullScaleSamples = m_nFullScale;
    // Negative infinity stays when there is no state or the library reports an error.
    report.integratedLufs = -HUGE_VAL;
    if (m_pState != nullptr) {
        double value = 0.0;
        if (ebur128_loudness_global(m_pState, &value) == EBUR128_SUCCESS)
            report.integratedLufs = value;
        if (ebur128_loudness_range(m_pState, &value) == EBUR128_SUCCESS)
            report.loudnessRangeLu = value;
    }
    return report;
}
