#include "ui/graph/CurveEnvelope.h"

#include "ui/graph/CurveMusic.h"
#include "ui/graph/TimeView.h"

#include <algorithm>
#include <cmath>

namespace {

// Never more columns than this, however deep the zoom.
constexpr int kMaxColumns = 1 << 20;

} // namespace

CurveEnvelope::CurveEnvelope(QObject* parent) : QObject(parent)
{
    connect(&m_worker, &EnvelopeWorker::LevelsReady, this, &CurveEnvelope::OnLevels);
}

void CurveEnvelope::Drop()
{
    m_levels.clear();
    m_nColumns = -1;
    m_worker.Cancel();
}

void CurveEnvelope::Want(const CurveMusic& music, int columns)
{
    if (m_bPaused || columns == m_nColumns)
        return;
    m_nColumns = columns;
    m_worker.Request(music.Entries(), music.FadeSeconds(), columns);
}

void CurveEnvelope::Pause()
{
    m_bPaused = true;
    // The result of the stopped work is dropped; the next want after the pause asks again.
    if (m_worker.Cancel())
        m_nColumns = -1;
}

int CurveEnvelope::ColumnsFor(int width, const TimeView& view)
{
    if (!view.IsZoomed())
        return width;
    return static_cast<int>(std::min<double>(kMaxColumns, std::ceil(width / view.Span())));
}

void CurveEnvelope::OnLevels(const std::vector<int>& levels, bool final)
{
    m_levels = levels;
    emit Changed(final);
}
