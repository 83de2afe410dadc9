#include "engine/measure/BeatAgainst.h"

#include "engine/model/CBeatCurve.h"
#include "engine/model/MixLanes.h"
#include "engine/model/MixUnits.h"
#include "engine/sound/CToneGenerator.h"

#include <algorithm>

double MixBeatAt(const MixDocument& mix, double time, double seconds)
{
    CBeatCurve curve;
    BuildMixCurve(mix, curve);
    const double x = seconds > 0.0 ? std::clamp(time / seconds, 0.0, 1.0) : 0.0;
    return curve.Evaluate(x) * kBeatScaleHz;
}

namespace {

// Moments a window's beat is averaged over: enough that a corner of the curve anywhere in
// the window weighs in as it should.
constexpr int kMoments = 33;

// The beat the curve asks for and the beat the tone makes across window w (Hz), weighted as
// the check weighs it. A straight line fitted to the phase's turn through a window of half
// length h measures the beat b(t) weighted by h^2 - t^2; held against the curve's value at
// the middle alone, a window across a bend of the curve would stray by a fraction of the
// bend for a file that holds the curve exactly.
std::pair<double, double> BeatAcross(const CToneGenerator& tone, const BeatWindow& w,
                                     double seconds)
{
    const auto at = [&](double time) {
        const double x = seconds > 0.0 ? std::clamp(time / seconds, 0.0, 1.0) : 0.0;
        const double asked = tone.GetBeatFrequency(x);
        return std::pair{asked, tone.RealisedBeat(asked)};
    };
    if (w.span <= 0.0)
        return at(w.time);
    const double h = w.span / 2.0;
    double asked = 0.0;
    double meant = 0.0;
    double weights = 0.0;
    for (int k = 0; k < kMoments; ++k) {
        const double t = -h + w.span * (k + 0.5) / kMoments;
        const double weight = h * h - t * t;
        const auto [a, m] = at(w.time + t);
        asked += weight * a;
        meant += weight * m;
        weights += weight;
    }
    return {asked / weights, meant / weights};
}

} // namespace

BeatAgainst HoldAgainst(const std::vector<BeatWindow>& windows, double seconds,
                        const MixDocument& mix, double tolerance)
{
    BeatAgainst result;
    CBeatCurve curve;
    BuildMixCurve(mix, curve);
    MixLanes lanes;
    lanes.SetAll(mix.lanes);
    // Started as the render starts it, for the file's length, and asked only for the beat it
    // makes: it makes no samples.
    CToneGenerator tone;
    tone.m_sound = mix.settings.sound;
    tone.m_pCurve = &curve;
    tone.m_pLanes = &lanes;
    tone.m_nTotalFrames = static_cast<uint32_t>(
        std::clamp(std::lround(seconds * kOutputRate), 1l, static_cast<long>(UINT32_MAX)));
    tone.Start();
    // The carrier meant at each moment: its lane's, where it has one.
    const CBeatCurve* carrierLane = lanes.Get(Lane::Carrier);
    double toneStray = 0.0;
    std::vector<double> differences;
    double largestCarrier = 0.0;
    bool inStray = false;
    for (const BeatWindow& w : windows) {
        if (!w.form || !w.sure) {
            inStray = false;
            continue;
        }
        if (*w.form != mix.settings.sound.form) {
            result.formDiffers = true;
            inStray = false;
            continue;
        }
        const double x = seconds > 0.0 ? std::clamp(w.time / seconds, 0.0, 1.0) : 0.0;
        const auto [asked, meant] = BeatAcross(tone, w, seconds);
        if (std::abs(meant - asked) > std::abs(toneStray))
            toneStray = meant - asked;
        const double difference = w.beatHz - meant;
        differences.push_back(std::abs(difference));
        const double carrier = carrierLane != nullptr ? carrierLane->Evaluate(x)
                                                      : LaneSetting(Lane::Carrier, tone.m_sound);
        largestCarrier = std::max(largestCarrier, std::abs(w.carrierLeftHz - carrier));
        ++result.compared;
        const bool strays = std::abs(difference) > tolerance ||
                            std::abs(w.carrierLeftHz - carrier) > BeatAgainst::kCarrierTolerance;
        if (!strays) {
            inStray = false;
            continue;
        }
        if (!inStray)
            result.strays.push_back({w.time, w.time, difference});
        BeatAgainst::Stray& stray = result.strays.back();
        stray.to = w.time;
        if (std::abs(difference) > std::abs(stray.largestHz))
            stray.largestHz = difference;
        inStray = true;
    }
    if (!differences.empty()) {
        result.largestHz = *std::max_element(differences.begin(), differences.end());
        const auto middle =
            differences.begin() + static_cast<std::ptrdiff_t>(differences.size() / 2);
        std::nth_element(differences.begin(), middle, differences.end());
        result.typicalHz = *middle;
        result.largestCarrierHz = largestCarrier;
        result.toneStrayHz = toneStray;
    }
    return result;
}
