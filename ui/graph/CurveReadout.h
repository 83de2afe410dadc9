#pragma once

#include "ui/graph/CurveScale.h"

#include <QString>

#include <utility>

class CBeatCurve;

// The texts that tell the curve: the readout of the beat under the mouse or at a point, and
// the points as a screen reader reads them. A moment is a time of the mix with music and a
// share of it without.
class CurveReadout
{
public:
    // maxBeat: Hz at the top of the plot; musicSeconds: the mix's length, 0 without music;
    // lane: the scale of a lane shown instead of the beat, whose values are then named after it
    // ("Carrier 150 Hz", "Music 80 %").
    CurveReadout(double maxBeat, bool pulse, double musicSeconds, CurveScale lane = {})
        : m_maxBeat(maxBeat), m_pulse(pulse), m_musicSeconds(musicSeconds), m_lane(std::move(lane))
    {
    }

    // The readout's text for a beat of hertz: "%2.1f Hz", after the time ("hh:mm:ss" and a new
    // line) when seconds is not negative. A pulse names the curve a pulse rate of isochronic
    // tones rather than a beat.
    static QString Format(int seconds, double hertz, bool pulse);

    // The readout at x and y (fractions of the plot), with the time when there is music; the
    // time of a moment past either end of the plot is that end's.
    QString At(double x, double y) const;
    // The points: their number, then each point's moment (h:mm:ss of the mix with music, its
    // share of the mix without) and beat, in x order.
    QString Describe(const CBeatCurve& curve) const;

private:
    // The value at y (a fraction of the plot's height) as the readout and the points say it.
    QString Value(double y, const char* beatFormat) const;

    double m_maxBeat;
    bool m_pulse;
    double m_musicSeconds;
    CurveScale m_lane;
};
