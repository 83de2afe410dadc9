#include "engine/measure/PeakProfile.h"

#include <algorithm>
#include <cmath>

namespace {

// A kept peak's step: 2^-14 of full scale, so that peaks up to 4.0 (+12 dB) fit 16 bits.
constexpr double kPeakSteps = 16384.0;

} // namespace

void PeakProfile::Reset(uint64_t frames)
{
    m_peaks.assign((frames + kPeakFrames - 1) / kPeakFrames, 0);
    m_energy.assign((frames + kEnergyFrames - 1) / kEnergyFrames, 0.0f);
}

void PeakProfile::SetPeak(size_t block, double peak)
{
    m_peaks[block] = static_cast<uint16_t>(std::min(std::ceil(peak * kPeakSteps), 65535.0));
}

double PeakProfile::Peak(size_t block) const
{
    return m_peaks[block] / kPeakSteps;
}
