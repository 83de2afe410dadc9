#pragma once

#include "engine/model/EntryTimeline.h"
#include "engine/model/PlaylistEntry.h"

#include <QString>

#include <vector>

class PlotMap;

// The music the curve editor draws beneath the curve: a snapshot of the mix's entries and its
// fade, the mix's length and where each entry starts and cross-fades.
class CurveMusic
{
public:
    // Takes this music; false when it is the music held already (the same entries and fade).
    bool Set(const std::vector<PlaylistEntry>& entries, int fadeSeconds);

    // There is music to show: entries, and a mix longer than nothing.
    bool Has() const { return !m_timeline.empty() && m_seconds > 0.0; }
    const std::vector<PlaylistEntry>& Entries() const { return m_entries; }
    int FadeSeconds() const { return m_fadeSeconds; }
    double Seconds() const { return m_seconds; } // the mix's total length
    const std::vector<EntryTimeline>& Timeline() const { return m_timeline; }

    // The title of the entry whose start mark lies within radius columns of column x, else of
    // the entry whose cross-fade band holds it; empty for none.
    QString TitleAtColumn(const PlotMap& map, int x, int radius) const;
    // The share of the nearest entry start or whole minute within pixels columns of column x,
    // or share itself.
    double Snap(const PlotMap& map, int x, double share, int pixels) const;

private:
    std::vector<PlaylistEntry> m_entries;
    int m_fadeSeconds = 0;
    double m_seconds = 0.0;
    std::vector<EntryTimeline> m_timeline;
};
