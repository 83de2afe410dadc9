/*
 * Multiplies a block of gains by the beat's dip, reading the beat's phase and rate in Hz from a
 * LaneTrack scaled by kBeatScaleHz. m_nPiece carries from call to call, so consecutive blocks skip
 * the piece search.
 */
#include "engine/sound/MusicBeatGain.h"

#include "engine/model/MixUnits.h"
#include "engine/sound/CToneGenerator.h"
#include "engine/sound/FastSine.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

} // namespace

MusicBeatGain::MusicBeatGain(const CBeatCurve& curve, uint32_t totalFrames, uint32_t rate,
                             MusicBeat form, double depth)
    : m_beat(curve, totalFrames, rate, kBeatScaleHz), m_form(form), m_dDepth(depth)
{
}

void MusicBeatGain::Apply(uint32_t first, double* gains, uint32_t n)
{
    if (m_form == MusicBeat::Pulse) {
        for (uint32_t k = 0; k < n; ++k) {
            // CyclesAt and At share m_nPiece, so At finds its piece already located.
            const double u = m_beat.CyclesAt(first + k, m_nPiece);
            const double hz = m_beat.At(first + k, m_nPiece);
            gains[k] *= 1.0 - m_dDepth * (1.0 - CToneGenerator::PulseGateAt(u, hz));
        }
        return;
    }
    if (m_form != MusicBeat::Swell)
        return;
    double args[kBlock] = {};
    double sines[kBlock];
    for (uint32_t k = 0; k < n; ++k)
        args[k] = m_beat.CyclesAt(first + k, m_nPiece) * kTwoPi;
    fastsine::Sines(args, sines, n);
    // The depth is halved because 1 - sin runs from 0 to 2. For example, depth 0.6 at sin = -1
    // gives 1 - 0.3 * 2 = 0.4.
    const double half = 0.5 * m_dDepth;
    for (uint32_t k = 0; k < n; ++k)
        gains[k] *= 1.0 - half * (1.0 - sines[k]);
}
