/*
 * Holds a snapshot of the mix's entries and fade, and derives from it the mix's length in seconds
 * and each entry's timeline. The hit test and the snapping read that timeline through a PlotMap,
 * which turns seconds into columns.
 */
#include "ui/graph/CurveMusic.h"

#include "engine/model/MixSettings.h"
#include "ui/graph/PlotMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

bool CurveMusic::Set(const std::vector<PlaylistEntry>& entries, int fadeSeconds)
{
    const auto same = [](const PlaylistEntry& a, const PlaylistEntry& b) {
        return a.path == b.path && a.title == b.title && a.frames == b.frames;
    };
    // Entries count as the same by path, title and frames alone. With those and the fade equal,
    // nothing is rebuilt.
    if (fadeSeconds == m_fadeSeconds &&
        std::equal(entries.begin(), entries.end(), m_entries.begin(), m_entries.end(), same))
        return false;
    m_entries = entries;
    m_fadeSeconds = fadeSeconds;
    m_seconds = static_cast<double>(TotalMixFrames(entries, fadeSeconds)) / kOutputRate;
    m_timeline = MakeEntryTimeline(entries, fadeSeconds);
    return true;
}

QString CurveMusic::TitleAtColumn(const PlotMap& map, int x, int radius) const
{
    // Start marks win over fade bands: a column within radius of a start names that entry, even
    // inside another entry's fade.
    for (const EntryTimeline& entry : m_timeline)
        if (std::abs(map.TimeToPixel(entry.startSeconds) - x) <= radius)
            return QString::fromStdString(entry.title);
    for (const EntryTimeline& entry : m_timeline)
        if (entry.HasFade() && x >= map.TimeToPixel(entry.fadeFromSeconds) &&
            x < map.TimeToPixel(entry.fadeToSeconds))
            return QString::fromStdString(entry.title);
    return QString();
}

double CurveMusic::Snap(const PlotMap& map, int x, double share, int pixels) const
{
    if (!Has())
        return share;
    const double seconds = share * m_seconds;
    // The whole minutes either side of the time: 125 s gives 120 and 180.
    std::vector<double> candidates = {std::floor(seconds / 60) * 60, std::ceil(seconds / 60) * 60};
    for (const EntryTimeline& entry : m_timeline)
        candidates.push_back(entry.startSeconds);
    double best = share;
    // Starts one past the limit, so a candidate exactly pixels away still counts. On ties, the
    // earlier candidate stays.
    int bestDistance = pixels + 1;
    for (double candidate : candidates) {
        // Candidates outside the mix, such as the minute past its end, are skipped.
        if (candidate < 0.0 || candidate > m_seconds)
            continue;
        const int distance = std::abs(map.TimeToPixel(candidate) - x);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate / m_seconds;
        }
    }
    return best;
}
