/*
 * The caller's thread gathers frames into ring blocks, taking the peak and full-scale count as it
 * goes, and hands each full block to a loudness thread that feeds libebur128. The two sides meet
 * only through the handed and measured counters under the mutex. Start must run before any Add,
 * because Add writes through m_pBlock; Finish flushes the partial block and joins the thread.
 */
#include "engine/measure/MixMeter.h"

#include "engine/model/MixUnits.h"

#include <cmath>
#include <cstdlib>

MixMeter::~MixMeter()
{
    Stop();
    if (m_pState != nullptr)
        ebur128_destroy(&m_pState);
}

void MixMeter::Start()
{
    // A second Start ends the previous thread and frees its state before making new ones.
    Stop();
    if (m_pState != nullptr)
        ebur128_destroy(&m_pState);
    // The histogram keeps the gating in fixed tables (0.1 LU steps): a day-long mix measures
    // without a list that grows every 100 ms.
    m_pState =
        ebur128_init(2, kOutputRate, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_HISTOGRAM);
    m_ring.assign(size_t{2} * kBlockFrames * kRingBlocks, 0);
    m_sizes.assign(kRingBlocks, 0);
    m_pBlock = m_ring.data();
    m_nFill = 0;
    m_nFrames = 0;
    m_nPeak = 0;
    m_nFullScale = 0;
    m_nHanded = 0;
    m_nMeasured = 0;
    m_bClosing = false;
    m_thread = std::thread([this] { MeasureLoudness(); });
}

void MixMeter::Stop()
{
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_bClosing = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void MixMeter::MeasureBlock()
{
    int peak = m_nPeak;
    uint64_t fullScale = 0;
    for (uint32_t k = 0; k < 2 * m_nFill; ++k) {
        const int sample = m_pBlock[k];
        const int magnitude = std::abs(sample);
        peak = magnitude > peak ? magnitude : peak;
        // Both 32767 and -32768 count as full scale.
        fullScale += magnitude >= 32767 ? 1 : 0;
    }
    m_nPeak = peak;
    m_nFullScale += fullScale;
    m_nFrames += m_nFill;
    // An empty block, which Finish can flush, is counted but not handed over.
    if (m_nFill == 0)
        return;
    uint64_t next = 0;
    {
        std::unique_lock lock(m_mutex);
        m_sizes[m_nHanded % kRingBlocks] = m_nFill;
        ++m_nHanded;
        m_changed.notify_all();
        // The block filled next must have been measured.
        m_changed.wait(lock, [this] { return m_nHanded - m_nMeasured < kRingBlocks; });
        next = m_nHanded % kRingBlocks;
    }
    m_pBlock = m_ring.data() + next * 2 * kBlockFrames;
    m_nFill = 0;
}

void MixMeter::MeasureLoudness()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return m_bClosing || m_nMeasured < m_nHanded; });
        // When closing, the thread returns only once every handed block has been measured, so Stop
        // drops no block.
        if (m_nMeasured == m_nHanded)
            return;
        const uint64_t slot = m_nMeasured % kRingBlocks;
        const uint32_t frames = m_sizes[slot];
        // The lock is released while libebur128 works, so the caller can fill other slots; this
        // slot is not refilled until m_nMeasured moves past it.
        lock.unlock();
        if (m_pState != nullptr)
            ebur128_add_frames_short(m_pState, m_ring.data() + slot * 2 * kBlockFrames, frames);
        lock.lock();
        ++m_nMeasured;
        m_changed.notify_all();
    }
}

MixReport MixMeter::Finish()
{
    MeasureBlock();
    Stop();
    MixReport report;
    report.frames = m_nFrames;
    report.peakSample = m_nPeak;
    report.fullScaleSamples = m_nFullScale;
    // It stays -HUGE_VAL when there is no state or the global loudness call fails.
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
