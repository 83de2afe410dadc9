#pragma once

#include "engine/model/CurvePoint.h"
#include "engine/model/EntryTimeline.h"
#include "engine/model/PlaylistEntry.h"
#include "ui/graph/CurveChanges.h"
#include "ui/graph/CurveEnvelope.h"
#include "ui/graph/CurveMusic.h"
#include "ui/graph/CurveReadout.h"
#include "ui/graph/CurveScale.h"
#include "ui/graph/PlotMap.h"
#include "ui/graph/TimeView.h"

#include <QCursor>
#include <QFont>
#include <QWidget>

#include <cstdint>
#include <span>
#include <vector>

class CBeatCurve;
class QFrame;
class QLabel;
class QPainter;
class ZoomScrollBar;

// The curve editor: draws the beat curve over a grid labelled 0..30 Hz and lets the user add
// points with a click, drag them, and drag inner points off the plot to remove them. Built
// from dialog template 131 as a child of the main window, which sets it up (SetUp) before its
// first paint. Disabled, it takes no input but paints as usual.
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
    using Rect = PlotRect;

    // What the owner gives the editor.
    struct Setup
    {
        CBeatCurve* curve = nullptr; // the curve shown and edited; not owned
        double maxBeat = 0.0;        // Hz at the top of the plot, for the readout
        QLabel* readout = nullptr;   // shows the beat (and time) under the mouse; not owned
    };

    explicit CGraphDlg(QWidget* parent = nullptr);
    ~CGraphDlg() override;

    void SetUp(const Setup& setup);
    // The curve shown and edited: the beat's, or a lane's (ShowCurve).
    const CBeatCurve* Curve() const { return m_pCurve; }
    // Shows and edits curve (not owned: the beat's given to SetUp, or a lane's) on its scale,
    // with the curves behind drawn faint beneath it. The history stays one for every curve.
    void ShowCurve(CBeatCurve* curve, const CurveScale& scale,
                   std::vector<const CBeatCurve*> behind);
    const CurveScale& Scale() const { return m_scale; }
    // The curve the last change (undo and redo included) changed, the one to show when it
    // changed several; null before any.
    const CBeatCurve* LastChanged() const
    {
        return m_lastChanged.empty() ? nullptr : m_lastChanged.front();
    }
    // Every curve the last change changed.
    const std::vector<CBeatCurve*>& LastChangedAll() const { return m_lastChanged; }

    // Makes the beat's curve a flat line at y (a fraction of the top value) and repaints. Flat
    // levels set one after the other are undone together.
    void SetFlatLevel(double y);
    // Makes the beat's curve exactly these points (at least two, in x order from x = 0.0) and
    // repaints.
    void ReplaceCurve(std::span<const CurvePoint> points);
    // Makes each curve (the beat's or a lane's) exactly its points, as one change: one undo
    // takes them all back. The first curve is the one to show.
    void ReplaceCurves(std::span<const CurveHistory::Edit> edits);
    // Take back or redo the last change, whichever curve it changed; nothing while the editor
    // is disabled.
    void Undo();
    void Redo();
    void ClearHistory();

    // The music the curve is drawn over: a snapshot of the mix's entries and its fade. Marks,
    // bands and the time axis show at once, the level once computed (EnvelopeReady; where the
    // files' levels are known from before, first drawn at once with the cross-fades still being
    // read taken as the entry fading out alone); a computation still going on for earlier
    // music is stopped. No entries: no music.
    void SetMusic(const std::vector<PlaylistEntry>& entries, int fadeSeconds);
    // The mix's length when there is music, 0 without.
    double MusicSeconds() const;
    // A render takes the cores: the music's level being worked out stops (the parts of it
    // worked out so far are kept) and none is started until ResumeEnvelope.
    void PauseEnvelope();
    void ResumeEnvelope();
    // The title of the entry whose start mark (within 2 pixels) or cross-fade band lies
    // under p in the plot, the mark first; empty for none. The tip shows it.
    QString TitleAt(QPoint p) const;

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

    // The plot from the last paint; all zero until a plot was painted.
    const Rect& Plot() const { return m_rcPlot; }
    // A point follows the mouse (the mouse is captured).
    bool IsDragging() const { return m_bDragging; }
    // Names the drawing's frame and its scroll bar for a screen reader.
    void NameParts(const QString& frame, const QString& scrollBar);
    // The point under the mouse or being dragged, -1 for none.
    int HoveredPoint() const { return m_nSel; }
    // The point the keys act on, -1 for none; marked while focused.
    int FocusedPoint() const { return m_nFocus; }
    // Along the drawing's bottom while zoomed.
    ZoomScrollBar* ScrollBar() const { return m_pScroll; }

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
    void leaveEvent(QEvent* event) override;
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

private:
    void CreateFromTemplate();
    void OnInitDialog();
    Rect FitFrameToMargins();
    void KeepFrameLookWhenDisabled();
    bool HasPlot() const;
    bool IsInBand(QPoint p) const;
    // The plot's pixels against the points and the mix's moments, as last painted.
    PlotMap Map() const;
    QPoint PointPixel(int i) const;
    void ShowReadout(const QString& text);
    // Shows text for the point the keys have just selected and tells a screen reader.
    void AnnounceReadout(const QString& text);
    // A gesture runs from a press to its release; the curve is compared at its end.
    void BeginGesture();
    void EndGesture();
    // Ends a gesture in progress (and any drag) before a change from elsewhere.
    void FinishGesture();
    void StepHistory(bool undo);
    bool HasMusic() const;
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
    // Moves the selected point by dx (share of the mix) and dy (fraction of the top beat).
    void MoveFocusedPoint(double dx, double dy);
    bool HasFocusedPoint() const;
    // The readout's and the screen reader's texts for the curve as it stands.
    CurveReadout Texts() const;

    CBeatCurve* m_pCurve = nullptr; // not owned: the curve shown
    CBeatCurve* m_pBeat = nullptr;  // not owned: the beat's curve
    std::vector<CBeatCurve*> m_lastChanged;
    CurveScale m_scale;                      // of the curve shown
    std::vector<const CBeatCurve*> m_behind; // drawn faint beneath the curve shown
    double m_dMaxBeat = 0.0;                 // Hz at the top of the plot, for the readout
    QLabel* m_pReadout = nullptr;            // not owned
    Rect m_rcPlot;
    QCursor m_hHandCursor;
    QCursor m_hArrowCursor;
    bool m_bDragging = false;
    int m_nSel = -1;
    int m_nFocus = -1;
    ZoomScrollBar* m_pScroll = nullptr;
    QFrame* m_pFrame = nullptr; // control 1130: the sunken frame over the edge of the drawing
    CurveChanges m_changes;
    TimeView m_view;
    bool m_bSnap = false;       // Shift was down at the last move of a drag
    bool m_bFocusShown = false; // the keyboard brought the focus or used it: the mark shows

    bool m_bPulse = false;    // the readout names a pulse rate
    CurveMusic m_music;       // as last given
    CurveEnvelope m_envelope; // the music's level beneath the curve
};
