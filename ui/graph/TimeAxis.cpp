#include "ui/graph/TimeAxis.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Seconds between ticks, from a second to a day.
constexpr int kSteps[] = {1,   2,    5,    10,   15,   30,    60,    120,   300,  600,
                          900, 1200, 1800, 3600, 7200, 10800, 21600, 43200, 86400};
constexpr int kLabelGap = 8; // pixels between neighbouring labels, at least

} // namespace

QString TimeAxis::Label(int seconds)
{
    return QString::asprintf("%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

int TimeAxis::ChooseStep(double pixelsPerSecond, double mixSeconds,
                         const std::function<int(const QString&)>& widthOf)
{
    // The widest label is the one of the mix's end.
    const int widest = widthOf(Label(static_cast<int>(mixSeconds))) + kLabelGap;
    for (int step : kSteps)
        if (pixelsPerSecond * step >= widest)
            return step;
    return kSteps[std::size(kSteps) - 1];
}

std::vector<TimeAxis::Tick> TimeAxis::Ticks(double fromSeconds, double toSeconds, int step,
                                            double mixSeconds)
{
    std::vector<Tick> ticks;
    if (step <= 0)
        return ticks;
    const int first = static_cast<int>(std::ceil(std::max(0.0, fromSeconds) / step)) * step;
    for (int t = first; t <= toSeconds && t < mixSeconds; t += step)
        ticks.push_back(Tick{t, Label(t)});
    return ticks;
}
