#pragma once

#include <QString>

#include <functional>
#include <vector>

// The labels of the curve editor's time axis: a step between ticks chosen so that the labels
// keep a gap between them, and every label written h:mm:ss, so that no zoom can read minutes
// as hours or seconds as minutes.
class TimeAxis
{
public:
    struct Tick
    {
        int seconds = 0;
        QString text;
    };

    // The text of a tick at seconds.
    static QString Label(int seconds);
    // The smallest step whose labels, widthOf(text) pixels wide plus a gap, fit between ticks
    // pixelsPerSecond apart; the largest step when none does.
    static int ChooseStep(double pixelsPerSecond, double mixSeconds,
                          const std::function<int(const QString&)>& widthOf);
    // The ticks from fromSeconds to toSeconds (both included when they fall on a step).
    static std::vector<Tick> Ticks(double fromSeconds, double toSeconds, int step,
                                   double mixSeconds);
};
