/*
 * Reduces a file's per-window beat results to one summary: a vote picks the tone form, then the
 * chosen windows give medians and a beat range. Sure windows alone vote and feed the figures
 * whenever any exist; otherwise every toned window does.
 */
#include "engine/measure/BeatSummary.h"

#include <algorithm>
#include <array>

namespace {

double Median(std::vector<double> values)
{
    if (values.empty())
        return NAN;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1)
        return *middle;
    // For an even count, middle holds the upper of the two middle values and the largest value
    // before it is the lower one: {4, 1, 3, 2} gives (3 + 2) / 2 = 2.5.
    return (*middle + *std::max_element(values.begin(), middle)) / 2.0;
}

} // namespace

BeatSummary SummarizeBeat(const std::vector<BeatWindow>& windows)
{
    BeatSummary summary;
    summary.windows = windows.size();
    constexpr std::array kForms{ToneForm::Binaural, ToneForm::Monaural, ToneForm::Isochronic};
    std::array<size_t, kForms.size()> sure{};
    std::array<size_t, kForms.size()> any{};
    size_t unsure = 0;
    for (const BeatWindow& w : windows) {
        if (!w.form)
            continue;
        ++summary.toned;
        const auto k =
            static_cast<size_t>(std::find(kForms.begin(), kForms.end(), *w.form) - kForms.begin());
        ++any[k];
        if (w.sure)
            ++sure[k];
        else
            ++unsure;
    }
    if (summary.toned == 0)
        return summary;
    summary.unsureShare = static_cast<double>(unsure) / static_cast<double>(summary.toned);
    const bool anySure = std::any_of(sure.begin(), sure.end(), [](size_t n) { return n > 0; });
    const std::array<size_t, kForms.size()>& counts = anySure ? sure : any;
    // max_element returns the first of equal counts, so a tie goes to the form listed earlier in
    // kForms.
    const size_t k =
        static_cast<size_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    summary.form = kForms[k];
    std::vector<double> carriers;
    std::vector<double> beats;
    std::vector<double> separations;
    size_t floors = 0;
    for (const BeatWindow& w : windows) {
        if (w.form != summary.form || (anySure && !w.sure))
            continue;
        carriers.push_back(w.carrierLeftHz);
        beats.push_back(w.beatHz);
        if (!std::isnan(w.separationDb)) {
            separations.push_back(w.separationDb);
            floors += w.separationAtLeast ? 1 : 0;
        }
    }
    summary.carrierHz = Median(carriers);
    summary.beatMedianHz = Median(beats);
    // beats is never empty here, because the chosen form has the largest count, and that count is
    // at least one window that also passes the filter above.
    summary.beatMinHz = *std::min_element(beats.begin(), beats.end());
    summary.beatMaxHz = *std::max_element(beats.begin(), beats.end());
    summary.separationDb = Median(separations);
    // The result is a floor when more than half of the measured separations are floors; with none
    // measured it is false.
    summary.separationAtLeast = 2 * floors > separations.size();
    return summary;
}
