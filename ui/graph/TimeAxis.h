#pragma once

#include <QString>

#include <functional>
#include <vector>

// The labels of the curve editor's time axis: a step between ticks chosen so that the labels
// keep a gap between them, and each label written as the step asks: h:mm for steps of whole
// minutes, m:ss below (h:mm:ss when the mix reaches an hour).
class TimeAxis
{
public:
    struct Tick
    {
        int seconds = 0;
        QString text;
    };

    // The text of a tick at seconds for ticks step seconds apart in a mix of mixSeconds.
    static QString Label(int seconds, int step, double mixSeconds);
    // The smallest step whose labels, widthOf(text) pixels wide plus a gap, fit between ticks
    // pixelsPerSecond apart; the largest step when none does.
    static int ChooseStep(double pixelsPerSecond, double mixSeconds,
                          const std::function<int(const QString&)>& widthOf);
    // The ticks from fromSeconds to toSeconds (both included when they fall on a step).
    static std::vector<Tick> Ticks(double fromSeconds, double toSeconds, int step,
                                   double mixSeconds);
};
