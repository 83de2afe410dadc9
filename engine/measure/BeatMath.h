#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

// The small numeric pieces of the beat check: spectra's windows and peaks, the least-squares
// fit of a few lines to a baseband. Plain functions of their arguments.
namespace beatmath {

// out[k] = the largest of in[k - reach .. k + reach], in three passes (van Herk).
void WidenToLargest(const std::vector<float>& in, size_t reach, std::vector<float>& out);

// a * b without the library's care for infinities and NaNs (a call a product, unless fast math
// is on): the phasors here are finite.
inline std::complex<double> Mul(std::complex<double> a, std::complex<double> b)
{
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

size_t NextPowerOfTwo(size_t n);

void BlackmanHarris(std::vector<float>& w, size_t n);

// Where between bins k - 1, k, k + 1 the peak of a smooth lobe lies (-0.5 .. 0.5).
double PeakOffset(const std::vector<float>& power, size_t k);

inline double Db(double ratio)
{
    return ratio > 0.0 ? 10.0 * std::log10(ratio) : -300.0;
}

// Solves the small Hermitian system g x = y (n <= 3) by elimination; false when singular.
template <size_t N>
bool Solve(std::array<std::array<std::complex<double>, N>, N> g,
           std::array<std::complex<double>, N>& y)
{
    for (size_t i = 0; i < N; ++i) {
        size_t pivot = i;
        for (size_t r = i + 1; r < N; ++r)
            if (std::abs(g[r][i]) > std::abs(g[pivot][i]))
                pivot = r;
        if (std::abs(g[pivot][i]) < 1e-12)
            return false;
        std::swap(g[i], g[pivot]);
        std::swap(y[i], y[pivot]);
        for (size_t r = i + 1; r < N; ++r) {
            const std::complex<double> f = g[r][i] / g[i][i];
            for (size_t c = i; c < N; ++c)
                g[r][c] -= f * g[i][c];
            y[r] -= f * y[i];
        }
    }
    for (size_t i = N; i-- > 0;) {
        for (size_t c = i + 1; c < N; ++c)
            y[i] -= g[i][c] * y[c];
        y[i] /= g[i][i];
    }
    return true;
}

// The share of z's energy (weights 1) that the lines at `hz` (relative to z's own frequency,
// z's samples `dt` apart from t0) leave unexplained.
template <size_t N>
double UnexplainedShare(const std::vector<std::complex<double>>& z, double t0, double dt,
                        const std::array<double, N>& hz)
{
    std::array<std::array<std::complex<double>, N>, N> g{};
    std::array<std::complex<double>, N> y{};
    double energy = 0.0;
    for (size_t j = 0; j < z.size(); ++j) {
        const double t = t0 + static_cast<double>(j) * dt;
        std::array<std::complex<double>, N> basis;
        for (size_t k = 0; k < N; ++k)
            basis[k] = std::polar(1.0, 2.0 * std::numbers::pi * hz[k] * t);
        for (size_t r = 0; r < N; ++r) {
            for (size_t c = 0; c < N; ++c)
                g[r][c] += std::conj(basis[r]) * basis[c];
            y[r] += std::conj(basis[r]) * z[j];
        }
        energy += std::norm(z[j]);
    }
    const std::array<std::complex<double>, N> rhs = y;
    if (energy <= 0.0 || !Solve<N>(g, y))
        return 1.0;
    double explained = 0.0;
    for (size_t k = 0; k < N; ++k)
        explained += (std::conj(rhs[k]) * y[k]).real();
    return std::clamp(1.0 - explained / energy, 0.0, 1.0);
}

} // namespace beatmath
