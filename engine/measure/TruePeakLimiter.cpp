#include "engine/measure/TruePeakLimiter.h"

#include "engine/model/MixUnits.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// What rounding a 16-bit output with a dither of one step either side may add to a peak:
// half a step and one step, and a little more.
constexpr double kRoundingRoom = 2.0 / 32768.0;
// Room under the ceiling where the limiter works: a gain that changes from frame to frame
// moves the oversampled peaks between the samples a little.
// FFmpeg's meter, which oversamples more finely, reads some tenths of a dB more on a sharp
// transient than libebur128's four times.
constexpr double kLimiterRoomDb = 0.3;
// What the release takes off on every step besides its fall: 0.5 dB a second, so that a
// reduction ends after some tenths of a second rather than fading for ever.
constexpr float kReleaseEndDb = 0.5f * LimiterCurve::kStepFrames / kOutputRate;
// Rounds of giving the limiter's loss back to the gain, each nearer by the share of the
// loudness the limiter works on, until the gain moves less than kLossStepDb.
constexpr int kLossRounds = 16;
constexpr double kLossStepDb = 0.002;

static_assert(LimiterCurve::kStepFrames == PeakProfile::kPeakFrames);
static_assert(PeakProfile::kEnergyFrames % LimiterCurve::kStepFrames == 0);

double ToFactor(double db)
{
    return std::pow(10.0, db / 20.0);
}

// The curve's reductions (dB, 0 or more) for a gain of `gain` under `ceiling` (factors).
void Reductions(const PeakProfile& profile, double gain, double ceiling, std::vector<float>& out)
{
    const size_t blocks = profile.PeakBlocks();
    // A block's own need: its oversampled peak, which lags its frames a little, over the
    // ceiling.
    out.assign(blocks + 1, 0.0f);
    for (size_t b = 0; b < blocks; ++b) {
        const double peak = profile.Peak(b) * gain;
        if (peak > ceiling)
            out[b] = static_cast<float>(20.0 * std::log10(peak / ceiling));
    }
    // Point k starts step k: the two steps it bounds hold the peaks of blocks k - 1 to k + 1.
    float before = 0.0f; // block k - 1's own need
    for (size_t k = 0; k <= blocks; ++k) {
        const float own = out[k];
        out[k] = std::max({before, own, k + 1 < blocks ? out[k + 1] : 0.0f});
        before = own;
    }
    // The attack: each reduction is reached over the kAttackSteps steps before its point,
    // straight in dB. Point k reads only the points after it, not yet changed.
    constexpr int kAttack = TruePeakLimiter::kAttackSteps;
    for (size_t k = 0; k < out.size(); ++k)
        for (size_t j = 1; j <= kAttack && k + j < out.size(); ++j)
            out[k] = std::max(out[k], out[k + j] * static_cast<float>(kAttack + 1 - j) /
                                          static_cast<float>(kAttack + 1));
    // The release: the reduction falls back exponentially in dB, and a little faster, so
    // that it ends.
    const auto fall =
        static_cast<float>(std::exp(-static_cast<double>(LimiterCurve::kStepFrames) /
                                    (TruePeakLimiter::kReleaseSeconds * kOutputRate)));
    float last = 0.0f;
    for (size_t k = 0; k < out.size(); ++k) {
        last = std::max(out[k], last * fall - kReleaseEndDb);
        out[k] = last;
    }
}

std::vector<uint16_t> Points(const std::vector<float>& reductions)
{
    std::vector<uint16_t> points(reductions.size());
    for (size_t k = 0; k < points.size(); ++k)
        points[k] = reductions[k] <= 0.0f ? LimiterCurve::kUnity
                                          : static_cast<uint16_t>(std::floor(
                                                LimiterCurve::kUnity * ToFactor(-reductions[k])));
    return points;
}

// The integrated loudness (LUFS) of the mix's energies, each energy block through `kept` (the
// mean square of the gain over it) and `gain` (a factor): gated as EBU R128 gates, over
// blocks of 16384 frames (372 ms) a quarter of that apart. -infinity when none
// passes the gates.
double GatedLoudness(const PeakProfile& profile, const std::vector<double>& kept, double gain)
{
    constexpr size_t kGateBlocks = 16384 / PeakProfile::kEnergyFrames;
    constexpr size_t kGateStep = kGateBlocks / 4;
    constexpr double kFrames = kGateBlocks * PeakProfile::kEnergyFrames;
    const auto loudness = [](double meanSquare) { return -0.691 + 10.0 * std::log10(meanSquare); };
    std::vector<double> squares;
    const size_t count = profile.EnergyBlocks();
    for (size_t start = 0; start < std::max(count, kGateBlocks) - kGateBlocks + 1;
         start += kGateStep) {
        double sum = 0.0;
        for (size_t e = start; e < std::min(count, start + kGateBlocks); ++e)
            sum += profile.Energy(e) * kept[e];
        squares.push_back(sum * gain * gain / kFrames);
    }
    const auto meanOver = [&squares, &loudness](double gate) {
        double sum = 0.0;
        size_t n = 0;
        for (const double z : squares)
            if (z > 0.0 && loudness(z) >= gate) {
                sum += z;
                ++n;
            }
        return n == 0 ? 0.0 : sum / static_cast<double>(n);
    };
    const double absolute = meanOver(-70.0);
    if (absolute <= 0.0)
        return -HUGE_VAL;
    return loudness(meanOver(loudness(absolute) - 10.0));
}

// The loudness (dB, 0 or more) the curve takes from the mix at a gain of `gain` (a factor):
// the gain's square averaged over each energy block, the blocks gated as the meter gates
// them.
double LossDb(const PeakProfile& profile, const std::vector<uint16_t>& points, double gain)
{
    constexpr size_t kSteps = PeakProfile::kEnergyFrames / LimiterCurve::kStepFrames;
    std::vector<double> kept(profile.EnergyBlocks(), 1.0);
    const double before = GatedLoudness(profile, kept, gain);
    for (size_t e = 0; e < kept.size(); ++e) {
        double squares = 0.0;
        for (size_t s = e * kSteps; s < std::min((e + 1) * kSteps, points.size() - 1); ++s) {
            const double step = (points[s] + points[s + 1]) * (0.5 / LimiterCurve::kUnity);
            squares += step * step;
        }
        kept[e] = squares / kSteps;
    }
    const double after = GatedLoudness(profile, kept, gain);
    return std::isfinite(before) && std::isfinite(after) ? std::max(0.0, before - after) : 0.0;
}

} // namespace

double TruePeakLimiter::Plan::Factor() const
{
    return ToFactor(gainDb);
}

TruePeakLimiter::Plan TruePeakLimiter::Make(const PeakProfile& profile, double truePeak,
                                            double wantedDb, double ceilingDbtp,
                                            LimiterCurve& curve)
{
    Plan plan;
    plan.gainDb = wantedDb;
    curve.Clear();
    const double ceiling = ToFactor(ceilingDbtp) - kRoundingRoom;
    if (truePeak * ToFactor(wantedDb) <= ceiling || truePeak <= 0.0 || profile.Empty())
        return plan;
    const double limit = ceiling * ToFactor(-kLimiterRoomDb);
    // The highest gain the limiter's reach allows, for the profile's peaks (rounded up).
    double highestPeak = 0.0;
    for (size_t b = 0; b < profile.PeakBlocks(); ++b)
        highestPeak = std::max(highestPeak, profile.Peak(b));
    const double highestDb = 20.0 * std::log10(limit / highestPeak) + kMostReductionDb;
    std::vector<float> reductions;
    std::vector<uint16_t> points;
    double gainDb = std::min(wantedDb, highestDb);
    double lossDb = 0.0;
    for (int round = 0; round < kLossRounds; ++round) {
        Reductions(profile, ToFactor(gainDb), limit, reductions);
        points = Points(reductions);
        lossDb = LossDb(profile, points, ToFactor(gainDb));
        const double next = std::min(wantedDb + lossDb, highestDb);
        if (std::abs(next - gainDb) < kLossStepDb || round + 1 == kLossRounds)
            break;
        gainDb = next;
    }
    plan.gainDb = gainDb;
    plan.held = gainDb == highestDb && highestDb < wantedDb + lossDb;
    plan.shortfallDb = std::max(0.0, wantedDb - (gainDb - lossDb));
    size_t limited = 0;
    for (size_t k = 0; k + 1 < points.size(); ++k)
        if (points[k] != LimiterCurve::kUnity || points[k + 1] != LimiterCurve::kUnity)
            ++limited;
    plan.limitedSeconds = static_cast<double>(limited * LimiterCurve::kStepFrames) / kOutputRate;
    plan.deepestDb = *std::max_element(reductions.begin(), reductions.end());
    curve.Assign(std::move(points));
    return plan;
}
