#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A mix's true peak and its loudness's energy a short block at a time, kept
// from the measuring pass so that a limiter's gain can be planned over the whole mix before
// a frame is written. A peak block's figure is what libebur128's oversampling read while the
// block's frames went in (its filter lags the input by a few frames). Filled by the true-peak
// meter's threads, each block by one of them.
class PeakProfile
{
public:
    // Frames a peak covers (2.9 ms), and frames an energy covers: the same, so that a
    // reduction the limiter makes at a peak weighs on the energy of that peak alone.
    static constexpr uint32_t kPeakFrames = 128;
    static constexpr uint32_t kEnergyFrames = kPeakFrames;

    // Room for a mix of `frames` frames, every figure 0.
    void Reset(uint64_t frames);
    bool Empty() const { return m_peaks.empty(); }

    // Block `block`'s true peak, full scale 1.0; kept rounded up to a step of 2^-14.
    void SetPeak(size_t block, double peak);
    double Peak(size_t block) const;
    size_t PeakBlocks() const { return m_peaks.size(); }

    // Block `block`'s sum over its frames of left^2 + right^2 K-weighted (as loudness hears
    // them), full scale 1.0.
    void SetEnergy(size_t block, double energy) { m_energy[block] = static_cast<float>(energy); }
    double Energy(size_t block) const { return m_energy[block]; }
    size_t EnergyBlocks() const { return m_energy.size(); }

private:
    std::vector<uint16_t> m_peaks;
    std::vector<float> m_energy;
};
