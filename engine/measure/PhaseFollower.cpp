#include "engine/measure/PhaseFollower.h"

#include "engine/measure/BeatMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

using namespace beatmath;

constexpr double kPi = std::numbers::pi;

} // namespace

void PhaseFollower::Baseband(const float* x, size_t n, double hz, size_t box, size_t keep,
                             std::vector<Complex>& out, const Fit* model)
{
    // Down to 0 Hz (and along the model's phase, when given): the phasor is set exactly
    // every block and turned in between.
    constexpr size_t kBlock = 64;
    const double dt = 1.0 / m_dRate;
    const double middle = static_cast<double>(n) / 2.0;
    const auto phaseAt = [&](double i) {
        double phase = 2.0 * kPi * hz * i * dt;
        if (model != nullptr) {
            const double t = (i - middle) * dt;
            phase += model->a + model->b * t + model->c * t * t;
        }
        return -phase;
    };
    m_work.resize(n);
    Complex phasor;
    Complex turn;
    for (size_t i = 0; i < n; ++i) {
        if (i % kBlock == 0) {
            const auto fi = static_cast<double>(i);
            phasor = std::polar(1.0, phaseAt(fi));
            const double mid = fi + kBlock / 2.0;
            turn = std::polar(1.0, phaseAt(mid + 0.5) - phaseAt(mid - 0.5));
        }
        m_work[i] = static_cast<double>(x[i]) * phasor;
        phasor = Mul(phasor, turn);
    }
    // A running mean of box samples taken every keep-th sample, then two running means of
    // box / keep of those: nearly three running means of box, at an eighth of the work. Each
    // leaves fewer samples than it takes.
    out.clear();
    if (n < box)
        return;
    Complex sum = 0.0;
    for (size_t i = 0; i < box; ++i)
        sum += m_work[i];
    const double scale = 1.0 / static_cast<double>(box);
    for (size_t i = 0;; i += keep) {
        out.push_back(sum * scale);
        if (i + keep + box > n)
            break;
        for (size_t k = i; k < i + keep; ++k)
            sum += m_work[k + box] - m_work[k];
    }
    const size_t low = LowBox(box);
    for (int pass = 0; pass < 2 && out.size() >= low; ++pass) {
        // The sum's parts apart, as complex addition takes them: held in registers.
        double sumRe = 0.0;
        double sumIm = 0.0;
        for (size_t i = 0; i < low; ++i) {
            sumRe += out[i].real();
            sumIm += out[i].imag();
        }
        const double lowScale = 1.0 / static_cast<double>(low);
        const size_t outLength = out.size() - low + 1;
        for (size_t i = 0; i < outLength; ++i) {
            const double firstRe = out[i].real();
            const double firstIm = out[i].imag();
            out[i] = Complex(sumRe * lowScale, sumIm * lowScale);
            if (i + low < out.size()) {
                sumRe += out[i + low].real() - firstRe;
                sumIm += out[i + low].imag() - firstIm;
            }
        }
        out.resize(outLength);
    }
}

PhaseFollower::Fit PhaseFollower::FitPhase(const std::vector<Complex>& z, size_t box, size_t keep,
                                           size_t n) const
{
    Fit fit;
    if (z.size() < 8)
        return fit;
    const double dt = static_cast<double>(keep) / m_dRate;
    const double t0 = (First(box) - static_cast<double>(n) / 2.0) / m_dRate;
    // Moments of the weights (|z|^2) and of the unwrapped phase.
    double s[5] = {};
    double r[3] = {};
    double phase = std::arg(z[0]);
    for (size_t j = 0; j < z.size(); ++j) {
        if (j > 0)
            phase += std::arg(Mul(z[j], std::conj(z[j - 1])));
        const double t = t0 + static_cast<double>(j) * dt;
        const double w = std::norm(z[j]);
        double tp = 1.0;
        for (int p = 0; p < 5; ++p) {
            s[p] += w * tp;
            if (p < 3)
                r[p] += w * tp * phase;
            tp *= t;
        }
    }
    if (s[0] <= 0.0)
        return fit;
    // Normal equations of a + b t + c t^2, by Cramer's rule.
    const double m[3][3] = {{s[0], s[1], s[2]}, {s[1], s[2], s[3]}, {s[2], s[3], s[4]}};
    const auto det3 = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det3(m);
    if (std::abs(d) < 1e-300)
        return fit;
    double coef[3];
    for (int c = 0; c < 3; ++c) {
        double mc[3][3];
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k)
                mc[i][k] = k == c ? r[i] : m[i][k];
        coef[c] = det3(mc) / d;
    }
    fit.a = coef[0];
    fit.b = coef[1];
    fit.c = coef[2];
    // Scatter about the parabola, and the amplitude's quarters.
    double scatter = 0.0;
    std::array<double, 4> quarters{};
    std::array<size_t, 4> counts{};
    phase = std::arg(z[0]);
    for (size_t j = 0; j < z.size(); ++j) {
        if (j > 0)
            phase += std::arg(Mul(z[j], std::conj(z[j - 1])));
        const double t = t0 + static_cast<double>(j) * dt;
        const double e = phase - (fit.a + fit.b * t + fit.c * t * t);
        scatter += std::norm(z[j]) * e * e;
        const size_t q = std::min<size_t>(3, 4 * j / z.size());
        quarters[q] += std::abs(z[j]);
        ++counts[q];
    }
    const double variance = scatter / s[0];
    fit.residual = std::sqrt(variance);
    // The slope's variance: the scatter times the inverse normal matrix's middle element,
    // scaled from the weights' sum to the number of samples, each correlated with the next
    // box / keep.
    const double inverseMiddle = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / d;
    const double samples = static_cast<double>(z.size());
    // Three running means of `box` pass noise in a band about 0.55 / box wide: samples that
    // far apart are independent.
    const double correlated =
        std::max(1.0, 1.8 * static_cast<double>(box) / static_cast<double>(keep));
    fit.slopeError = std::sqrt(variance * inverseMiddle * s[0] / samples * correlated);
    double low = 1e300;
    double high = 0.0;
    for (size_t q = 0; q < 4; ++q) {
        const double mean = counts[q] > 0 ? quarters[q] / static_cast<double>(counts[q]) : 0.0;
        low = std::min(low, mean);
        high = std::max(high, mean);
    }
    fit.steadiness = low > 0.0 ? high / low : 1e9;
    return fit;
}
