#pragma once

#include "audio/FrameSource.h"
#include "engine/measure/BeatWindow.h"

#include <functional>

// The windows a file is checked in: their length and the step between their starts (s).
struct BeatCheckSettings
{
    static constexpr double kMinWindow = 2.0;
    static constexpr double kMaxWindow = 60.0;
    static constexpr double kMinStep = 0.1;
    static constexpr double kDefaultWindow = 8.0;
    static constexpr double kDefaultStep = 4.0;

    double windowSeconds = kDefaultWindow;
    double stepSeconds = kDefaultStep; // at most the window: every moment lies in a window

    bool Valid() const
    {
        return windowSeconds >= kMinWindow && windowSeconds <= kMaxWindow &&
               stepSeconds >= kMinStep && stepSeconds <= windowSeconds;
    }
};

// The beat check of a whole file: the tone, its form and beat in every window (BeatFinder),
// from a frame source read once, in order, from its current frame to its end. Memory holds
// a few seconds of frames and a window's samples, whatever the file's length: the file is
// decoded on a thread of its own, a few seconds ahead of the work, while the band is filtered
// from it and the windows are worked out on every core. A file shorter than a window is one
// window, if it lasts a second.
class BeatCheck
{
public:
    // The band's rate the windows are worked out at.
    static double BandRate();

    explicit BeatCheck(const BeatCheckSettings& settings) : m_settings(settings) {}

    // Each window, in order of time, on the calling thread.
    using Found = std::function<void(const BeatWindow& window)>;
    // The share of the file worked through (0 .. 1), now and then; false stops the check.
    using Progress = std::function<bool(double fraction)>;

    // SourceError::None once every window is found; a read's failure (the source's
    // GetFailure tells where), or Cancelled when progress stopped it.
    SourceError Run(FrameSource& source, const Found& found, const Progress& progress = {}) const;

private:
    BeatCheckSettings m_settings;
};
