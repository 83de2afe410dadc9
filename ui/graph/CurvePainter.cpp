/*
 * Paints the curve editor's plot from a Scene of references, read only while one painter lives.
 * DrawGrid lays down its parts in order, each covering the ones before: the fill, the music
 * beneath, the grid lines, the titles and time axis, then the labels and the border. DrawBehind
 * and DrawCurve draw curves through the same PlotMap, which turns points and seconds into pixels.
 * Every line goes through the local LineTo, so line pixels follow the GDI rule of leaving the end
 * pixel out.
 */
#include "ui/graph/CurvePainter.h"

#include "engine/model/CBeatCurve.h"
#include "res/Resources.h"
#include "ui/graph/TimeAxis.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// The follower's full level: a full-scale sample's magnitude.
constexpr double kFullLevel = 32768.0;
// Hertz between the beat axis's lines: round values a reader takes in at a glance.
constexpr int kBeatLineHertz = 5;
// Titles in the entries' parts: this far from the mark and the plot's top.
constexpr int kTitleInset = 3;
// Pixels between a lane's grid line and its label below it, and the label and the plot's edge.
constexpr int kLaneLabelGap = 2;

// A 1-pixel line as GDI's LineTo draws it: the start pixel is drawn, the end pixel is not.
// Bresenham picks the pixels; the pixels of one row are filled as one run.
void LineTo(QPainter& dc, QPoint from, QPoint to, const res::SkinColour& skin)
{
    const QColor colour = res::Colour(skin);
    // The pixels gathered so far on one row; a null rect means none yet.
    QRect run;
    auto plot = [&](int x, int y) {
        // A pixel on the run's row joins it; Bresenham moves at most one column at a time, so the
        // union stays one strip.
        if (!run.isNull() && run.y() == y) {
            run = run.united(QRect(x, y, 1, 1));
            return;
        }
        if (!run.isNull())
            dc.fillRect(run, colour);
        run = QRect(x, y, 1, 1);
    };

    const int dx = std::abs(to.x() - from.x());
    const int dy = std::abs(to.y() - from.y());
    const int sx = from.x() < to.x() ? 1 : -1;
    const int sy = from.y() < to.y() ? 1 : -1;
    // err tracks the drift from the ideal line; doubled as e2, it steps x when above -dy and y
    // when below dx, both on a diagonal step.
    int err = dx - dy;
    int x = from.x();
    int y = from.y();
    // Ends on reaching to without plotting it, which leaves the end pixel out; from equal to to
    // draws nothing. For example, (0,0) to (3,1) plots (0,0) and (1,0) as one run, then (2,1).
    while (x != to.x() || y != to.y()) {
        plot(x, y);
        const int e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
    // The last row's run is still pending after the loop.
    if (!run.isNull())
        dc.fillRect(run, colour);
}

// Text at (x, y) as its top-left corner on an opaque box of the text's cell height.
void TextOut(QPainter& dc, int x, int y, const QString& text)
{
    const QFontMetrics metrics = dc.fontMetrics();
    // The box covers the text's advance and cell height, so the label hides whatever was drawn
    // under it.
    dc.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), res::BaseGrey());
    dc.setPen(res::Colour(res::kLabelText));
    // drawText takes a baseline, so the ascent moves the top-left y down to it.
    dc.drawText(x, y + metrics.ascent(), text);
}

} // namespace

CurvePainter::CurvePainter(const Scene& scene)
    : m_map(scene.map), m_curve(scene.curve), m_view(scene.view),
      m_musicSeconds(scene.musicSeconds), m_timeline(scene.timeline), m_envelope(scene.envelope),
      m_focusMark(scene.focusMark), m_labelFont(scene.labelFont), m_height(scene.height),
      m_topHertz(scene.topHertz), m_behind(scene.behind), m_scale(scene.scale)
{
}

bool CurvePainter::HasMusic() const
{
    return !m_timeline.empty() && m_musicSeconds > 0.0;
}

void CurvePainter::DrawGrid(QPainter& dc) const
{
    const PlotRect& plot = m_map.Plot();
    dc.fillRect(plot.ToQRect(), res::Colour(res::kPlotFill));
    // The music goes first so that the grid lines cross it.
    if (HasMusic())
        DrawMusic(dc);

    dc.setFont(m_labelFont);
    const QFontMetrics metrics = dc.fontMetrics();
    // A lane's spacing depends on the label font's height, hence the font set just before.
    const std::vector<GridLine> lines = m_scale.IsLane() ? LaneLines(metrics) : BeatLines();
    for (const GridLine& line : lines)
        LineTo(dc, QPoint(plot.left, line.row), QPoint(plot.right, line.row), res::kGridLine);
    if (HasMusic()) {
        DrawTitles(dc);
        DrawTimeAxis(dc);
    }

    dc.setFont(m_labelFont);
    for (const GridLine& line : lines) {
        if (m_scale.IsLane()) {
            // Inside the plot, right-aligned just below the line, where it fits.
            const int width = metrics.horizontalAdvance(line.text);
            const int top = line.row + kLaneLabelGap;
            // A label that would reach past the plot's bottom is dropped rather than clipped.
            if (top + metrics.height() > plot.bottom)
                continue;
            dc.setPen(res::Colour(res::kTimeText));
            dc.drawText(plot.right - kLaneLabelGap - width, top + metrics.ascent(), line.text);
        } else {
            // Beat labels sit right of the plot, centred on their row, each with a 3-pixel tick
            // out from the border.
            TextOut(dc, plot.right + 5, line.row - metrics.height() / 2, line.text);
            LineTo(dc, QPoint(plot.right, line.row), QPoint(plot.right + 3, line.row),
                   res::kBorder);
        }
    }

    const QPoint topLeft(plot.left, plot.top);
    const QPoint topRight(plot.right, plot.top);
    const QPoint bottomRight(plot.right, plot.bottom);
    const QPoint bottomLeft(plot.left, plot.bottom);
    // Chained corner to corner: each line draws its start pixel, so every corner is drawn though
    // LineTo leaves end pixels out.
    LineTo(dc, topLeft, topRight, res::kBorder);
    LineTo(dc, topRight, bottomRight, res::kBorder);
    LineTo(dc, bottomRight, bottomLeft, res::kBorder);
    LineTo(dc, bottomLeft, topLeft, res::kBorder);
}

std::vector<CurvePainter::GridLine> CurvePainter::BeatLines() const
{
    const PlotRect& plot = m_map.Plot();
    std::vector<GridLine> lines;
    // Every 5 Hz from 0 up to topHertz, none when topHertz is not positive. For example, topHertz
    // 12 on a 120-pixel plot gives 0, 5 and 10 at 0, 50 and 100 pixels above the bottom.
    for (int hertz = 0; m_topHertz > 0.0 && hertz <= m_topHertz; hertz += kBeatLineHertz)
        lines.push_back({plot.bottom - PlotMap::TruncToPixel(plot.Height() * hertz / m_topHertz),
                         QString::number(hertz)});
    return lines;
}

std::vector<CurvePainter::GridLine> CurvePainter::LaneLines(const QFontMetrics& metrics) const
{
    const PlotRect& plot = m_map.Plot();
    const double span = m_scale.high - m_scale.low;
    std::vector<GridLine> lines;
    // An empty or inverted range, or a plot without height, gives no lines.
    if (span <= 0.0 || plot.Height() <= 0)
        return lines;
    // The finest of 1, 2, 2.5 and 5 times a power of ten whose lines leave room for a label
    // and a little more between them; at most the whole range.
    const double room = metrics.height() + 2 * kLaneLabelGap;
    // When nothing fits, step stays the whole range, so at most the range's own multiples are
    // drawn.
    double step = span;
    bool found = false;
    // Starts three decades below the range's own. For example, span 100 on a 200-pixel plot with
    // room 18: decades 0.1 and 1 give at most 10 pixels, and decade 10 gives 20 at mantissa 1, so
    // step is 10.
    for (double decade = std::pow(10.0, std::floor(std::log10(span)) - 3); !found && decade <= span;
         decade *= 10.0) {
        for (const double mantissa : {1.0, 2.0, 2.5, 5.0}) {
            // Once found, the remaining passes do nothing, so the smallest fitting mantissa of the
            // smallest fitting decade is kept.
            if (!found && plot.Height() * mantissa * decade / span >= room) {
                step = std::min(span, mantissa * decade);
                found = true;
            }
        }
    }
    // On the row a point of that value is drawn on; the range's low end is the border.
    for (double value = std::ceil(m_scale.low / step) * step; value <= m_scale.high + 1e-9;
         value += step) {
        if (value <= m_scale.low)
            continue;
        lines.push_back(
            {plot.bottom - PlotMap::TruncToPixel(plot.Height() * m_scale.FractionOf(value)),
             m_scale.Say(value)});
    }
    return lines;
}

void CurvePainter::DrawLines(QPainter& dc, const CBeatCurve& curve,
                             const res::SkinColour& colour) const
{
    const int count = curve.GetCount();
    // Unzoomed, each segment joins the map's pixels of two neighbouring points.
    if (!m_view.IsZoomed()) {
        for (int i = 1; i < count; ++i)
            LineTo(dc, m_map.PointPixel(curve, i - 1), m_map.PointPixel(curve, i), colour);
        return;
    }
    // Zoomed, most of the curve lies outside the plot: each segment is cut to the columns
    // shown (and a square's width either side), so that drawing costs the plot's width.
    const PlotRect& plot = m_map.Plot();
    // The 3-column margin lets segments reach the point squares centred on the edge columns.
    const double left = plot.left - 3;
    const double right = plot.right + 3;
    // Saved and restored so the clip ends with this curve.
    dc.save();
    dc.setClipRect(ZoomClip());
    const auto at = [&](int i) {
        CurvePoint point{0.0, 0.0};
        curve.GetPoint(i, &point);
        // Positions stay in doubles here, so segments are cut before any truncation to pixels.
        return QPointF(plot.left + (plot.right - plot.left) * m_view.FractionOf(point.x),
                       plot.bottom - (plot.bottom - plot.top) * point.y);
    };
    QPointF from = at(0);
    for (int i = 1; i < count; ++i) {
        const QPointF to = at(i);
        // Only segments overlapping the margin-widened columns are drawn.
        if (to.x() >= left && from.x() <= right) {
            const auto cut = [&](double x) {
                // A vertical segment gets t 0 and keeps from's row. For example, (-100, 50) to
                // (100, 150) cut at x 7 gives t 0.535 and y 103.5.
                const double t = to.x() == from.x() ? 0.0 : (x - from.x()) / (to.x() - from.x());
                return QPointF(x, from.y() + t * (to.y() - from.y()));
            };
            // Ends already inside keep their place; only ends past the margins are moved onto
            // them.
            const QPointF a = from.x() < left ? cut(left) : from;
            const QPointF b = to.x() > right ? cut(right) : to;
            LineTo(dc, QPoint(PlotMap::TruncToPixel(a.x()), PlotMap::TruncToPixel(a.y())),
                   QPoint(PlotMap::TruncToPixel(b.x()), PlotMap::TruncToPixel(b.y())), colour);
        }
        from = to;
    }
    dc.restore();
}

QRect CurvePainter::ZoomClip() const
{
    const PlotRect& plot = m_map.Plot();
    // Spans columns left-2 to right+2 (width right-left+5) over the editor's whole height.
    return QRect(plot.left - 2, 0, plot.right - plot.left + 5, m_height);
}

void CurvePainter::DrawBehind(QPainter& dc) const
{
    // Null entries are skipped, as is the edited curve, so it is not drawn faint under itself.
    for (const CBeatCurve* curve : m_behind)
        if (curve && curve != m_curve)
            DrawLines(dc, *curve, res::kBehindLine);
}

void CurvePainter::DrawCurve(QPainter& dc) const
{
    if (!m_curve)
        return;
    DrawLines(dc, *m_curve, res::kCurveLine);
    const int count = m_curve->GetCount();
    if (!m_view.IsZoomed()) {
        for (int i = 0; i < count; ++i) {
            const QPoint p = m_map.PointPixel(*m_curve, i);
            // Each point is a 5-by-5 square centred on its pixel.
            dc.fillRect(QRect(p.x() - 2, p.y() - 2, 5, 5), res::Colour(res::kPointSquare));
        }
    } else {
        const PlotRect& plot = m_map.Plot();
        dc.save();
        dc.setClipRect(ZoomClip());
        for (int i = 0; i < count; ++i) {
            const QPoint p = m_map.PointPixel(*m_curve, i);
            // Squares far outside the plot are skipped rather than left to the clip.
            if (p.x() >= plot.left - 3 && p.x() <= plot.right + 3)
                dc.fillRect(QRect(p.x() - 2, p.y() - 2, 5, 5), res::Colour(res::kPointSquare));
        }
        dc.restore();
    }
    // A non-negative focusMark is taken as an index into the curve's points.
    if (m_focusMark >= 0) {
        const QPoint p = m_map.PointPixel(*m_curve, m_focusMark);
        dc.setPen(res::Colour(res::kFocusRing));
        dc.setBrush(Qt::NoBrush);
        // An 8-by-8 outline around the point's square.
        dc.drawRect(QRect(p.x() - 4, p.y() - 4, 8, 8));
    }
}

void CurvePainter::DrawMusic(QPainter& dc) const
{
    const PlotRect& plot = m_map.Plot();
    const int height = plot.bottom - plot.top;
    for (const EntryTimeline& entry : m_timeline) {
        if (!entry.HasFade())
            continue;
        // Each band is clamped at the plot's left, at least one column wide, and cut at its right;
        // a band starting at or past the right edge is skipped.
        const int from = std::max(m_map.TimeToPixel(entry.fadeFromSeconds), plot.left);
        const int to = std::max(m_map.TimeToPixel(entry.fadeToSeconds), from + 1);
        if (from < plot.right)
            dc.fillRect(QRect(from, plot.top, std::min(to, plot.right) - from, height),
                        res::Colour(res::kFadeBand));
    }
    if (!m_envelope.empty()) {
        // Inside a cross-fade band the level is lighter, so that the band shows through it.
        std::vector<bool> inBand(static_cast<size_t>(plot.right - plot.left), false);
        for (const EntryTimeline& entry : m_timeline) {
            if (!entry.HasFade())
                continue;
            const int from = m_map.TimeToPixel(entry.fadeFromSeconds) - plot.left;
            const int to = std::max(m_map.TimeToPixel(entry.fadeToSeconds) - plot.left, from + 1);
            for (int k = std::max(from, 0); k < std::min<int>(to, inBand.size()); ++k)
                inBand[static_cast<size_t>(k)] = true;
        }
        // Each column shows the loudest of the levels computed within it: the level may have
        // been computed for another zoom, and is shown at this one until the new one comes.
        const auto columns = static_cast<double>(m_envelope.size());
        // The view's start and span pick the levels under each column. For example, 1000 levels
        // with view start 0.25 and span 0.5 on a 250-wide plot give first 250 and perColumn 2, so
        // column k shows the louder of levels 250+2k and 251+2k.
        const double first = m_view.Start() * columns;
        const double perColumn = m_view.Span() * columns / (plot.right - plot.left);
        for (size_t k = 0; k < inBand.size(); ++k) {
            const auto from = static_cast<size_t>(
                std::clamp(first + static_cast<double>(k) * perColumn, 0.0, columns - 1));
            // At least one level past from and never past the end, so each column reads a level
            // even when perColumn is below one.
            const auto to =
                std::clamp(static_cast<size_t>(first + static_cast<double>(k + 1) * perColumn),
                           from + 1, m_envelope.size());
            const int loudest = *std::max_element(m_envelope.begin() + static_cast<long>(from),
                                                  m_envelope.begin() + static_cast<long>(to));
            // Against 32768, a full-scale level fills the plot's height: 16384 on a 100-pixel plot
            // gives 50.
            const int level = PlotMap::TruncToPixel(height * (loudest / kFullLevel));
            // Silent columns draw nothing.
            if (level > 0)
                dc.fillRect(QRect(plot.left + static_cast<int>(k), plot.bottom - level, 1, level),
                            res::Colour(inBand[k] ? res::kEnvelopeInBand : res::kEnvelope));
        }
    }
    // Entry marks go last so the level does not hide them.
    for (const EntryTimeline& entry : m_timeline) {
        const int x = m_map.TimeToPixel(entry.startSeconds);
        if (x >= plot.left && x <= plot.right)
            LineTo(dc, QPoint(x, plot.top), QPoint(x, plot.bottom), res::kEntryMark);
    }
}

void CurvePainter::DrawTimeAxis(QPainter& dc) const
{
    const PlotRect& plot = m_map.Plot();
    const int width = plot.right - plot.left;
    dc.setFont(m_labelFont);
    const QFontMetrics metrics = dc.fontMetrics();
    // DrawGrid calls this only with music, so m_musicSeconds is positive.
    const double shownSeconds = m_view.Span() * m_musicSeconds;
    // Pixels per shown second, with a way to measure label widths, let ChooseStep pick a step.
    const int step =
        TimeAxis::ChooseStep(width / shownSeconds, m_musicSeconds,
                             [&](const QString& text) { return metrics.horizontalAdvance(text); });
    const int tickBottom = plot.bottom + 1 + PlotMap::kTickHeight;
    dc.setPen(res::Colour(res::kLabelText));
    // Ticks run from the view's start to its end in seconds; any that map outside the plot's
    // columns are skipped.
    for (const TimeAxis::Tick& tick :
         TimeAxis::Ticks(m_view.Start() * m_musicSeconds, m_view.End() * m_musicSeconds, step,
                         m_musicSeconds)) {
        const int x = m_map.TimeToPixel(tick.seconds);
        if (x < plot.left || x > plot.right)
            continue;
        LineTo(dc, QPoint(x, plot.bottom + 1), QPoint(x, tickBottom), res::kBorder);
        // A label is drawn only if it ends more than 2 pixels short of the label margin right of
        // the plot.
        if (x + 2 + metrics.horizontalAdvance(tick.text) < plot.right + PlotMap::kLabelMargin - 2)
            dc.drawText(x + 2, tickBottom + metrics.ascent(), tick.text);
    }
}

void CurvePainter::DrawTitles(QPainter& dc) const
{
    const PlotRect& plot = m_map.Plot();
    dc.setFont(m_labelFont);
    const QFontMetrics metrics = dc.fontMetrics();
    // A plot too short for one line of text plus both insets gets no titles.
    if (plot.bottom - plot.top < metrics.height() + 2 * kTitleInset)
        return;
    dc.setPen(res::Colour(res::kTimeText));
    for (size_t i = 0; i < m_timeline.size(); ++i) {
        // An entry's part ends where the next starts; the last ends with the mix.
        const double endSeconds =
            i + 1 < m_timeline.size() ? m_timeline[i + 1].startSeconds : m_musicSeconds;
        const int from = std::max(m_map.TimeToPixel(m_timeline[i].startSeconds), plot.left);
        const int to = std::min(m_map.TimeToPixel(endSeconds), plot.right);
        // The part's visible columns less an inset each side: a part from 100 to 180 gives 74.
        const int room = to - from - 2 * kTitleInset;
        if (room <= 0)
            continue;
        const QString title = QString::fromStdString(m_timeline[i].title);
        const QString shown = metrics.elidedText(title, Qt::ElideRight, room);
        // A title cut to its ellipsis alone tells nothing: the tip still names it.
        if (shown.isEmpty() || (shown != title && shown.size() < 4))
            continue;
        dc.drawText(from + kTitleInset, plot.top + kTitleInset + metrics.ascent(), shown);
    }
}
