#pragma once

#include "engine/model/EntryTimeline.h"
#include "res/SkinColour.h"
#include "ui/graph/CurveScale.h"
#include "ui/graph/PlotMap.h"
#include "ui/graph/TimeView.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>

#include <vector>

class CBeatCurve;
class QPainter;

// Paints the curve editor's plot, one paint at a time: the grid and its labels, the music
// beneath the curve (cross-fade bands, the music's level, entry marks, titles and the time
// axis), then the curve with its points and the mark of the focused point. Pixels as GDI drew
// them: 1-pixel lines without antialiasing, the end pixel of a line left out.
class CurvePainter
{
public:
    // What one paint shows; everything is read, nothing kept past the paint.
    struct Scene
    {
        const PlotMap& map;
        const CBeatCurve* curve; // may be null: no curve is drawn
        const TimeView& view;
        double musicSeconds; // the mix's length, 0 without music
        const std::vector<EntryTimeline>& timeline;
        const std::vector<int>& envelope; // the music's level a column (0 .. 32768), or none
        int focusMark;                    // the point marked as focused, -1 for none
        QFont labelFont;
        int height;      // the editor's height, the clip of the zoomed curve
        double topHertz; // the beat at the plot's top
        const std::vector<const CBeatCurve*>& behind; // drawn faint, without points
        const CurveScale& scale; // of the curve edited: a lane's grid is in the lane's unit
    };

    explicit CurvePainter(const Scene& scene);

    // The plot's fill, the music beneath the grid, the grid, the titles and the time axis over
    // it, the labels and the border.
    void DrawGrid(QPainter& dc) const;
    // The curves behind the one edited, faint and without points, beneath it.
    void DrawBehind(QPainter& dc) const;
    void DrawCurve(QPainter& dc) const;

private:
    bool HasMusic() const;
    // A line of the grid: its row and its label.
    struct GridLine
    {
        int row;
        QString text;
    };
    // The beat's lines at every kBeatLineHertz, labelled in the strip right of the plot.
    std::vector<GridLine> BeatLines() const;
    // A lane's lines at round values of its unit, spaced so that their labels, with the unit,
    // fit between them inside the plot.
    std::vector<GridLine> LaneLines(const QFontMetrics& metrics) const;
    // A curve's line; zoomed, only the part in view.
    void DrawLines(QPainter& dc, const CBeatCurve& curve, const res::SkinColour& colour) const;
    // Zoomed, what a curve may cover: the plot's columns and a square's width either side.
    QRect ZoomClip() const;
    // Beneath the grid lines: the cross-fade bands, the music's level and the entry marks.
    void DrawMusic(QPainter& dc) const;
    // In the strip under the plot: ticks and times as the scale asks (TimeAxis).
    void DrawTimeAxis(QPainter& dc) const;
    // Over the grid lines: each entry's title at the top of its part of the mix, where it fits.
    void DrawTitles(QPainter& dc) const;

    const PlotMap& m_map;
    const CBeatCurve* m_curve;
    const TimeView& m_view;
    double m_musicSeconds;
    const std::vector<EntryTimeline>& m_timeline;
    const std::vector<int>& m_envelope;
    int m_focusMark;
    QFont m_labelFont;
    int m_height;
    double m_topHertz;
    const std::vector<const CBeatCurve*>& m_behind;
    const CurveScale& m_scale;
};
