/*
 * Works out the coefficients of the two K-weighting biquads once, from each filter's analogue
 * corner, gain and Q at the output rate; Next then runs samples through both filters with these
 * coefficients.
 */
#include "engine/measure/KWeighting.h"

#include "engine/model/MixUnits.h"

#include <cmath>
#include <numbers>

// The filters' analogue prototypes as BS.1770 gives them, brought to the output rate by the
// bilinear transform.
KWeighting::KWeighting()
{
    const double rate = kOutputRate;
    {
        const double f0 = 1681.974450955533;
        const double gainDb = 3.999843853973347;
        const double q = 0.7071752369554196;
        // k prewarps the corner so the digital filter's corner falls at f0; every coefficient is
        // divided by a0, which makes the leading denominator term 1, as Next assumes.
        const double k = std::tan(std::numbers::pi * f0 / rate);
        const double vh = std::pow(10.0, gainDb / 20.0);
        const double vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1.0 + k / q + k * k;
        m_shelf[0] = (vh + vb * k / q + k * k) / a0;
        m_shelf[1] = 2.0 * (k * k - vh) / a0;
        m_shelf[2] = (vh - vb * k / q + k * k) / a0;
        m_shelf[3] = 2.0 * (k * k - 1.0) / a0;
        m_shelf[4] = (1.0 - k / q + k * k) / a0;
    }
    {
        const double f0 = 38.13547087602444;
        const double q = 0.5003270373238773;
        const double k = std::tan(std::numbers::pi * f0 / rate);
        const double a0 = 1.0 + k / q + k * k;
        m_high[0] = 2.0 * (k * k - 1.0) / a0;
        m_high[1] = (1.0 - k / q + k * k) / a0;
    }
}
