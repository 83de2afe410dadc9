#pragma once

#include "engine/measure/EnvelopeCache.h"
#include "engine/model/CurvePoint.h"
#include "engine/model/EntryTimeline.h"
#include "engine/model/PlaylistEntry.h"
#include "ui/graph/CColorRGB.h"
#include "ui/graph/CurveHistory.h"
#include "ui/graph/TimeView.h"

#include <QCursor>
#include <QFont>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <span>
#include <thread>
#include <vector>

class CBeatCurve;
class QFrame;
class QLabel;
class QPainter;
class QScrollBar;

// The curve editor: draws the beat curve over a grid labelled 0..30 Hz and lets the user add
// points with a click, drag them, and drag inner points off the plot to remove them. Built
// from dialog template 131 as a child of the main window, which sets m_pCurve, m_dMaxBeat and
// m_pReadout. Disabled, it takes no input but paints as usual.
// Every change of the curve made here is one step of its undo history: a whole mouse gesture
// (a point added, moved or removed), a replaced curve, or a run of flat levels in a row.
// Given the music of the mix, it draws beneath the curve, inside the plot, the music's level
// over the whole mix (computed on a thread of its own), a mark where each entry starts, a
// band where each cross-fade falls and a time axis; the readout then shows the time as well.
// The music never changes what the mouse does to the curve, except that Shift while a point is
// dragged snaps it to the nearest entry start or whole minute.
// The editor zooms in time (Ctrl+wheel about the pointer, Ctrl+plus and Ctrl+minus, Ctrl+0 for
// the whole mix) and scrolls when zoomed (its scroll bar, the wheel). With music, the time axis
// has a strip of its own under the plot. From the keyboard: Tab into the editor selects the
// first point and each Tab the next (Shift+Tab the one before), leaving the editor past either
// end; the arrow keys move the selected point (Shift for larger steps), Delete removes it, Enter
// or a double-click on a point opens PointEditDialog for it.
class CGraphDlg : public QWidget
{
    Q_OBJECT

public:
    // Edges in client pixels, right and bottom being the first column and row past an area.
    struct Rect
    {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };

    explicit CGraphDlg(QWidget* parent = nullptr);
    ~CGraphDlg() override;

    // Makes the curve a flat line at y (a fraction of the top value) and repaints. Flat
    // levels set one after the other are undone together.
    void SetFlatLevel(double y);
    // Makes the curve exactly these points (at least two, in x order from x = 0.0) and
    // repaints.
    void ReplaceCurve(std::span<const CurvePoint> points);
    // Take back or redo the last change; nothing while the editor is disabled.
    void Undo();
    void Redo();
    void ClearHistory();
    void UpdateFaceColor();

    // The music the curve is drawn over: a snapshot of the mix's entries and its fade. Marks,
    // bands and the time axis show at once, the level once computed (EnvelopeReady; where the
    // files' levels are known from before, first drawn at once with the cross-fades still being
    // read taken as the entry fading out alone); a computation still going on for earlier
    // music is stopped. No entries: no music.
    void SetMusic(const std::vector<PlaylistEntry>& entries, int fadeSeconds);
    // A render takes the cores: the music's level being worked out stops (the parts of it
    // worked out so far are kept) and none is started until ResumeEnvelope.
    void PauseEnvelope();
    void ResumeEnvelope();
    // The title of the entry whose start mark (within 2 pixels) or cross-fade band lies
    // under p in the plot, the mark first; empty for none. The tip shows it.
    QString TitleAt(QPoint p) const;

    // The readout's text for a beat of hertz: "%2.1f Hz", after the time ("hh:mm:ss  ") when
    // seconds is not negative.
    static QString FormatReadout(int seconds, double hertz, bool pulse);
    // The curve sets the pulse rate of isochronic tones rather than a beat: the readout says so.
    void SetPulse(bool pulse) { m_bPulse = pulse; }

    // The points as a screen reader reads them: their number, then each point's moment (h:mm:ss
    // of the mix with music, its share of the mix without) and beat, in x order.
    QString DescribePoints() const;

    // Zoom in time by factor (above 1 zooms in), keeping the moment at fraction anchor of the
    // plot's width (0 .. 1) in place; the whole mix again.
    void ZoomAt(double anchor, double factor);
    void ZoomToFit();
    const TimeView& View() const { return m_view; }
    // Opens PointEditDialog for point i and applies its answer as one step of history.
    void EditPoint(int i);

    // Index of the first point whose pixel lies within 2 pixels of p on both axes, or -1.
    int HitTest(QPoint p) const;
    // The labels' font: "Verdana" (or the nearest font) with a cell of 8 points.
    QFont CreateLabelFont() const;

    CBeatCurve* m_pCurve = nullptr; // not owned
    double m_dMaxBeat = 0.0;        // Hz at the top of the plot, for the readout
    QLabel* m_pReadout = nullptr;   // not owned
    Rect m_rcPlot;                  // from the last paint; all zero until a plot was painted
    QCursor m_hHandCursor;
    QCursor m_hArrowCursor;
    int m_bDragging = 0;             // 1 while a point follows the mouse (the mouse is captured)
    int m_nSel = -1;                 // point under the mouse or being dragged, -1 for none
    CColorRGB m_clrFace;             // copy of the button face colour
    int m_nFocus = -1;               // the point the keys act on, -1 for none; marked while focused
    QScrollBar* m_pScroll = nullptr; // along the drawing's bottom while zoomed

signals:
    // The curve has changed here: by a gesture, a replacement, a flat level, undo or redo.
    void CurveChanged();
    // The music's level for the music last given is drawn.
    void EnvelopeReady();
    // A press in the plot while music is shown: the moment under it, as a share of the mix
    // (0 its start, 1 its end). What the press does to the curve is unchanged.
    void MomentClicked(double share);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

    void OnPaint();
    void OnLButtonDown(QPoint p);
    void OnMouseMove(QPoint p);
    void OnLButtonUp(QPoint p);
    void OnSize();
    void OnSysColorChange();
    void OnGetMinMaxInfo();

    void DrawGrid(QPainter& dc, const Rect& r);
    void DrawCurve(QPainter& dc) const;
    // Beneath the grid lines: the cross-fade bands, the music's level and the entry marks.
    void DrawMusic(QPainter& dc);
    // In the strip under the plot: ticks and times as the scale asks (TimeAxis).
    void DrawTimeAxis(QPainter& dc) const;
    // Over the grid lines: each entry's title at the top of its part of the mix, where it fits.
    void DrawTitles(QPainter& dc) const;

private:
    void CreateFromTemplate();
    void OnInitDialog();
    Rect FitFrameToMargins();
    void KeepFrameLookWhenDisabled();
    bool HasPlot() const;
    bool IsInBand(QPoint p) const;
    QPoint PointPixel(int i) const;
    QPoint HoveredPointPixel(int i) const;
    void ShowReadout(const QString& text);
    // A gesture runs from a press to its release; the curve is compared at its end.
    void BeginGesture();
    void EndGesture();
    // Ends a gesture in progress (and any drag) before a change from elsewhere.
    void FinishGesture();
    // Records before as one step when the curve now differs from it.
    bool RecordChange(std::vector<CurvePoint> before);
    void StepHistory(bool undo);
    bool HasMusic() const;
    // The plot column of a moment of the mix, as a curve point's x maps to it.
    int TimeToPixel(double seconds) const;
    // The share of the mix at a column of the plot (through the zoom).
    double ShareAtColumn(double x) const;
    // The plot inside a drawing rectangle: margins, and a height of whole grid steps.
    static Rect PlotIn(const Rect& r);
    // The plot at once after a change of its layout (music, zoom), before the next paint, so
    // that the mouse meets it where it will be drawn.
    void RelayPlot();
    // The drawing rectangle less the scroll bar (while zoomed) and the time strip (with music).
    Rect PlotArea(Rect r) const;
    int TimeStripHeight() const;
    void PlaceScrollBar();
    void OnViewChanged();
    // Scrolls so that share is in view.
    void Reveal(double share);
    // Levels computed per column of the whole mix: the plot's width at the current zoom.
    int EnvelopeColumnsWanted() const;
    // The share of the nearest entry start or whole minute within a few pixels of column x,
    // or share itself.
    double SnapShare(int x, double share) const;
    // Moves the selected point by dx (share of the mix) and dy (fraction of the top beat).
    void MoveFocusedPoint(double dx, double dy);
    bool HasFocusedPoint() const;
    // The readout at x and y (fractions of the plot), with the time when there is music.
    QString Readout(double x, double y) const;
    // Starts the level's computation for a plot this many columns wide.
    void RequestEnvelope(int columns);
    void OnEnvelope(uint64_t generation, const std::vector<int>& levels, bool final);
    // Asks the worker to stop and keeps it until a result comes, so that nothing waits for it.
    void RetireEnvelopeWorker();
    void StopEnvelopeWorkers();

    QFrame* m_pFrame = nullptr; // control 1130: the sunken frame over the edge of the drawing
    CurveHistory m_history;
    TimeView m_view;
    bool m_snap = false;       // Shift was down at the last move of a drag
    bool m_focusShown = false; // the keyboard brought the focus or used it: the mark shows
    std::vector<CurvePoint> m_gestureStart; // the points at the press
    bool m_gestureOpen = false;
    bool m_flatStepOpen = false; // the last step is a flat level: more flat levels join it

    // The music, as last given.
    std::vector<PlaylistEntry> m_musicEntries;
    int m_nMusicFade = 0;
    double m_dMusicSeconds = 0.0; // the mix's total length
    bool m_bPulse = false;        // the readout names a pulse rate
    std::vector<EntryTimeline> m_timeline;
    // The level at each plot column (0 .. 32768), once computed for the current music.
    std::vector<int> m_envelope;
    int m_nEnvelopeColumns = -1;        // the plot width the level is computed for, or is being
    uint64_t m_nEnvelopeGeneration = 0; // counts requests: a result of an older one is dropped
    // The levels of the music's parts worked out so far, kept across changes of the music and
    // shared with the workers.
    std::shared_ptr<EnvelopeCache> m_envelopeCache = std::make_shared<EnvelopeCache>();
    bool m_bEnvelopePaused = false; // a render runs: no level is worked out
    std::jthread m_envelopeWorker;
    std::vector<std::jthread> m_stoppedWorkers; // asked to stop, joined when a result comes
};
