#pragma once

// The K-weighting of EBU R128 (ITU-R BS.1770) at 44100 Hz for one channel: the shelf that
// lifts the highs by 4 dB, then the high-pass under 38 Hz. The limiter's plan weighs its
// loss by it as the loudness meter hears it. Starts at rest.
class KWeighting
{
public:
    KWeighting();

    // The sample (full scale 1.0) through both filters.
    double Next(double x)
    {
        const double shelf = x * m_shelf[0] + m_s1;
        m_s1 = x * m_shelf[1] - shelf * m_shelf[3] + m_s2;
        m_s2 = x * m_shelf[2] - shelf * m_shelf[4];
        const double out = shelf + m_h1;
        m_h1 = -2.0 * shelf - out * m_high[0] + m_h2;
        m_h2 = shelf - out * m_high[1];
        return out;
    }
    void Rest() { m_s1 = m_s2 = m_h1 = m_h2 = 0.0; }

private:
    double m_shelf[5] = {};                                // b0, b1, b2, a1, a2
    double m_high[2] = {};                                 // a1, a2 (b: 1, -2, 1)
    double m_s1 = 0.0, m_s2 = 0.0, m_h1 = 0.0, m_h2 = 0.0; // transposed direct form II
};
