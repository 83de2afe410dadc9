#include "ui/graph/CGraphDlg.h"

#include "engine/measure/MusicEnvelope.h"
#include "engine/model/CBeatCurve.h"
#include "engine/model/MixSettings.h"
#include "engine/text/SecondsToHMS.h"
#include "engine/text/StringTable.h"
#include "res/DialogTemplate.h"
#include "res/Resources.h"
#include "ui/graph/CurveAccessible.h"
#include "ui/graph/PointEditDialog.h"
#include "ui/graph/TimeAxis.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kMinTrackWidth = 430;
constexpr int kMinTrackHeight = 300;
// Below this height the grid step (height - 16) / 8 would be 0.
constexpr int kMinDrawingHeight = 24;
// Margins of the plot inside the drawing rectangle; the right one holds the labels.
constexpr int kPlotMargin = 8;
constexpr int kLabelMargin = 21;
constexpr int kGridSteps = 8;
constexpr int kHitRadius = 2;
constexpr int kBandWidening = 2;
constexpr double kRemoveBeyond = 0.1; // of the plot height, above or below the plot

constexpr QRgb kPlotFill = qRgb(94, 110, 129);
constexpr QRgb kGridLine = qRgb(132, 157, 180);
constexpr QRgb kBorder = qRgb(170, 140, 30);
constexpr QRgb kCurveLine = qRgb(255, 204, 0);
constexpr QRgb kPointSquare = qRgb(255, 230, 145);
constexpr QRgb kLabelText = qRgb(0, 0, 0);
// The music beneath the curve: the bands a little lighter than the plot, the level a solid
// shape of its own hue that reads at a glance.
constexpr QRgb kFadeBand = qRgb(104, 121, 141);
constexpr QRgb kEnvelope = qRgb(72, 148, 150);
constexpr QRgb kEnvelopeInBand = qRgb(98, 170, 172);
constexpr QRgb kEntryMark = qRgb(150, 170, 190);
constexpr QRgb kTimeText = qRgb(170, 186, 202);
constexpr QRgb kFocusRing = qRgb(255, 255, 255);
// The follower's full level: a full-scale sample's magnitude.
constexpr double kFullLevel = 32768.0;
// Time axis: ticks this many pixels high under the plot, the labels under them.
constexpr int kTickHeight = 3;
constexpr int kStripPadding = 2;
// Titles in the entries' parts: this far from the mark and the plot's top.
constexpr int kTitleInset = 3;
// Zoom: each wheel notch or key multiplies the scale by this.
constexpr double kZoomStep = 1.25;
constexpr int kWheelNotch = 120;
// A notch of the wheel scrolls a zoomed plot by this share of its width.
constexpr double kWheelScroll = 0.1;
// Scroll bar positions per whole mix.
constexpr int kScrollUnits = 1000000;
// The level is never computed for more columns than this, however deep the zoom.
constexpr int kMaxEnvelopeColumns = 1 << 20;
// Shift while dragging snaps within this many pixels.
constexpr int kSnapPixels = 6;
// Keys: a second (ten with Shift) with music, a thousandth (a hundredth) of the mix without;
// a tenth of a hertz (one) up and down.
constexpr double kKeySeconds = 1.0;
constexpr double kKeyShare = 0.001;
constexpr double kKeyHertz = 0.1;
constexpr double kKeyShiftFactor = 10.0;

// number * numerator / denominator rounded to the nearest integer, for positive values.
int MulDiv(int number, int numerator, int denominator)
{
    return (number * numerator + denominator / 2) / denominator;
}

// Truncates toward zero; values far outside any window are held at a bound, so that a curve
// with wild y values still draws without overflow.
int TruncToPixel(double v)
{
    constexpr double kLimit = 1 << 20;
    if (!(v > -kLimit))
        return -static_cast<int>(kLimit);
    if (v > kLimit)
        return static_cast<int>(kLimit);
    return static_cast<int>(v);
}

QRect ToQRect(const CGraphDlg::Rect& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// A 1-pixel line as GDI's LineTo draws it: the start pixel is drawn, the end pixel is not.
// Bresenham picks the pixels; the pixels of one row are filled as one run.
void LineTo(QPainter& dc, QPoint from, QPoint to, QRgb colour)
{
    QRect run;
    auto plot = [&](int x, int y) {
        if (!run.isNull() && run.y() == y) {
            run = run.united(QRect(x, y, 1, 1));
            return;
        }
        if (!run.isNull())
            dc.fillRect(run, QColor(colour));
        run = QRect(x, y, 1, 1);
    };

    const int dx = std::abs(to.x() - from.x());
    const int dy = std::abs(to.y() - from.y());
    const int sx = from.x() < to.x() ? 1 : -1;
    const int sy = from.y() < to.y() ? 1 : -1;
    int err = dx - dy;
    int x = from.x();
    int y = from.y();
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
    if (!run.isNull())
        dc.fillRect(run, QColor(colour));
}

// Text at (x, y) as its top-left corner on an opaque box of the text's cell height.
void TextOut(QPainter& dc, int x, int y, const QString& text)
{
    const QFontMetrics metrics = dc.fontMetrics();
    dc.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), res::BaseGrey());
    dc.setPen(QColor(kLabelText));
    dc.drawText(x, y + metrics.ascent(), text);
}

} // namespace

CGraphDlg::CGraphDlg(QWidget* parent) : QWidget(parent)
{
    CreateFromTemplate();
    // Every paint covers the whole client area, so nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // Reached with Tab, so that a screen reader reads the curve; the mouse leaves the focus
    // where it is.
    setFocusPolicy(Qt::TabFocus);
    InstallCurveAccessible();
    m_pScroll = new QScrollBar(Qt::Horizontal, this);
    m_pScroll->setFocusPolicy(Qt::NoFocus);
    m_pScroll->hide();
    connect(m_pScroll, &QScrollBar::valueChanged, this, [this](int value) {
        m_view.ScrollTo(static_cast<double>(value) / kScrollUnits);
        update();
    });
    connect(this, &CGraphDlg::CurveChanged, this, [this] { NotifyCurveAccessible(this); });
    OnInitDialog();
    OnGetMinMaxInfo();
}

CGraphDlg::~CGraphDlg()
{
    StopEnvelopeWorkers();
}

void CGraphDlg::CreateFromTemplate()
{
    const DialogTemplate* dialog = FindDialogTemplate(kDialogGraph);
    if (!dialog)
        return;
    resize(dialog->PixelSize());
    if (const DialogControl* frame = dialog->FindControl(IDC_GRAPH_FRAME)) {
        m_pFrame = new QFrame(this);
        // The template's sunken grey frame, drawn as a half-sunken edge.
        m_pFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The frame only draws; presses and moves over it belong to the editor.
        m_pFrame->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_pFrame->setGeometry(frame->PixelRect());
        KeepFrameLookWhenDisabled();
    }
}

void CGraphDlg::OnInitDialog()
{
    m_hArrowCursor = QCursor(Qt::ArrowCursor);
    m_hHandCursor = res::LoadHandCursor();
    m_bDragging = 0;
    m_nSel = -1;
    setCursor(m_hArrowCursor);
    UpdateFaceColor();
}

void CGraphDlg::SetFlatLevel(double y)
{
    if (m_pCurve) {
        FinishGesture();
        const bool join = m_flatStepOpen;
        std::vector<CurvePoint> before = CurvePointsOf(*m_pCurve);
        m_pCurve->SetConstant(y);
        const bool changed =
            join ? CurvePointsOf(*m_pCurve) != before : RecordChange(std::move(before));
        if (changed) {
            m_flatStepOpen = true; // after RecordChange, which closes the previous step
            emit CurveChanged();
        }
    }
    update();
}

void CGraphDlg::ReplaceCurve(std::span<const CurvePoint> points)
{
    if (!m_pCurve)
        return;
    FinishGesture();
    std::vector<CurvePoint> before = CurvePointsOf(*m_pCurve);
    m_pCurve->Assign(points);
    if (RecordChange(std::move(before)))
        emit CurveChanged();
    update();
}

void CGraphDlg::Undo()
{
    StepHistory(true);
}

void CGraphDlg::Redo()
{
    StepHistory(false);
}

void CGraphDlg::ClearHistory()
{
    m_history.Clear();
    m_flatStepOpen = false;
}

void CGraphDlg::StepHistory(bool undo)
{
    if (!m_pCurve || !isEnabled())
        return;
    FinishGesture();
    m_flatStepOpen = false;
    if (undo ? m_history.Undo(*m_pCurve) : m_history.Redo(*m_pCurve)) {
        emit CurveChanged();
        update();
    }
}

void CGraphDlg::BeginGesture()
{
    if (!m_pCurve)
        return;
    m_gestureStart = CurvePointsOf(*m_pCurve);
    m_gestureOpen = true;
}

void CGraphDlg::EndGesture()
{
    if (!m_gestureOpen)
        return;
    m_gestureOpen = false;
    if (m_pCurve && RecordChange(std::move(m_gestureStart)))
        emit CurveChanged();
}

void CGraphDlg::FinishGesture()
{
    EndGesture();
    if (m_bDragging) {
        m_bDragging = 0;
        m_nSel = -1;
        setCursor(m_hArrowCursor);
    }
}

bool CGraphDlg::RecordChange(std::vector<CurvePoint> before)
{
    if (CurvePointsOf(*m_pCurve) == before)
        return false;
    m_history.Record(std::move(before));
    m_flatStepOpen = false;
    return true;
}

void CGraphDlg::UpdateFaceColor()
{
    const QColor face = palette().color(QPalette::Active, QPalette::Button);
    m_clrFace =
        CColorRGB(static_cast<std::uint8_t>(face.red()), static_cast<std::uint8_t>(face.green()),
                  static_cast<std::uint8_t>(face.blue()));
}

QFont CGraphDlg::CreateLabelFont() const
{
    QFont font(QStringLiteral("Verdana"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(MulDiv(8, logicalDpiY(), 72));
    font.setWeight(QFont::Normal);
    return font;
}

int CGraphDlg::HitTest(QPoint p) const
{
    if (!m_pCurve)
        return -1;
    const int count = m_pCurve->GetCount();
    for (int i = 0; i < count; ++i) {
        const QPoint q = PointPixel(i);
        if (std::abs(q.x() - p.x()) <= kHitRadius && std::abs(q.y() - p.y()) <= kHitRadius)
            return i;
    }
    return -1;
}

void CGraphDlg::paintEvent(QPaintEvent*)
{
    OnPaint();
}

void CGraphDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    FinishGesture();
    BeginGesture();
    OnLButtonDown(event->position().toPoint());
    if (!m_bDragging)
        EndGesture(); // a click that added a point without taking it, or did nothing
    const Rect& plot = m_rcPlot;
    if (HasMusic() && plot.right > plot.left)
        emit MomentClicked(std::clamp(
            m_view.ShareAt((event->position().x() - plot.left) / (plot.right - plot.left)), 0.0,
            1.0));
}

void CGraphDlg::mouseMoveEvent(QMouseEvent* event)
{
    m_snap = (event->modifiers() & Qt::ShiftModifier) != 0;
    OnMouseMove(event->position().toPoint());
}

void CGraphDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    OnLButtonUp(event->position().toPoint());
    EndGesture();
}

void CGraphDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    OnSize();
}

void CGraphDlg::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        OnSysColorChange();
    else if (event->type() == QEvent::ParentChange)
        OnGetMinMaxInfo();
}

void CGraphDlg::OnPaint()
{
    if (size().isEmpty())
        return;
    QImage buffer(size(), QImage::Format_RGB32);
    buffer.fill(res::BaseGrey());
    {
        QPainter dc(&buffer);
        dc.setRenderHint(QPainter::Antialiasing, false);
        const Rect frame = FitFrameToMargins();
        dc.fillRect(ToQRect(frame), res::BaseGrey());
        const Rect r = PlotArea(frame);
        const bool roomForPlot =
            r.bottom - r.top >= kMinDrawingHeight && r.right - kLabelMargin > r.left + kPlotMargin;
        if (roomForPlot) {
            DrawGrid(dc, r);
            DrawCurve(dc);
            if (HasMusic() && !m_bEnvelopePaused && m_nEnvelopeColumns != EnvelopeColumnsWanted())
                RequestEnvelope(EnvelopeColumnsWanted());
        } else {
            m_rcPlot = Rect{};
        }
    }
    QPainter(this).drawImage(0, 0, buffer);
}

void CGraphDlg::OnSize()
{
    // Fitting the frame here already, not only at the next paint, lets it repaint at its new
    // size in the same pass as the editor.
    FitFrameToMargins();
    PlaceScrollBar();
    update();
}

void CGraphDlg::OnSysColorChange()
{
    UpdateFaceColor();
    KeepFrameLookWhenDisabled();
}

void CGraphDlg::OnGetMinMaxInfo()
{
    // The minimum tracking size limits resizing by a sizing border, which only a top-level
    // editor has; as a child the owner's placement alone decides the size.
    if (isWindow())
        setMinimumSize(kMinTrackWidth, kMinTrackHeight);
    else
        setMinimumSize(0, 0);
}

void CGraphDlg::DrawGrid(QPainter& dc, const Rect& r)
{
    m_rcPlot = PlotIn(r);
    const int step = (m_rcPlot.bottom - m_rcPlot.top) / kGridSteps;
    const Rect& plot = m_rcPlot;
    dc.fillRect(ToQRect(plot), QColor(kPlotFill));
    if (HasMusic())
        DrawMusic(dc);

    for (int k = 0; k <= kGridSteps; ++k) {
        const int y = plot.top + k * step;
        LineTo(dc, QPoint(plot.left, y), QPoint(plot.right, y), kGridLine);
    }
    if (HasMusic()) {
        DrawTitles(dc);
        DrawTimeAxis(dc);
    }

    dc.setFont(CreateLabelFont());
    const int textHeight = dc.fontMetrics().height();
    for (int k = 0; k <= kGridSteps; ++k) {
        const int y = plot.top + k * step;
        // 30 Hz at the top, 3.75 Hz per step down, halves rounded up.
        const int hertz = static_cast<int>(30 - 3.75 * k + 0.5);
        TextOut(dc, plot.right + 5, y - textHeight / 2, QString::number(hertz));
        LineTo(dc, QPoint(plot.right, y), QPoint(plot.right + 3, y), kBorder);
    }

    const QPoint topLeft(plot.left, plot.top);
    const QPoint topRight(plot.right, plot.top);
    const QPoint bottomRight(plot.right, plot.bottom);
    const QPoint bottomLeft(plot.left, plot.bottom);
    LineTo(dc, topLeft, topRight, kBorder);
    LineTo(dc, topRight, bottomRight, kBorder);
    LineTo(dc, bottomRight, bottomLeft, kBorder);
    LineTo(dc, bottomLeft, topLeft, kBorder);
}

void CGraphDlg::DrawCurve(QPainter& dc) const
{
    if (!m_pCurve)
        return;
    const int count = m_pCurve->GetCount();
    if (!m_view.IsZoomed()) {
        for (int i = 1; i < count; ++i)
            LineTo(dc, PointPixel(i - 1), PointPixel(i), kCurveLine);
        for (int i = 0; i < count; ++i) {
            const QPoint p = PointPixel(i);
            dc.fillRect(QRect(p.x() - 2, p.y() - 2, 5, 5), QColor(kPointSquare));
        }
    } else {
        // Zoomed, most of the curve lies outside the plot: each segment is cut to the columns
        // shown (and a square's width either side), so that drawing costs the plot's width.
        const Rect& plot = m_rcPlot;
        const double left = plot.left - 3;
        const double right = plot.right + 3;
        dc.save();
        dc.setClipRect(QRect(plot.left - 2, 0, plot.right - plot.left + 5, height()));
        const auto at = [&](int i) {
            CurvePoint point{0.0, 0.0};
            m_pCurve->GetPoint(i, &point);
            return QPointF(plot.left + (plot.right - plot.left) * m_view.FractionOf(point.x),
                           plot.bottom - (plot.bottom - plot.top) * point.y);
        };
        QPointF from = at(0);
        for (int i = 1; i < count; ++i) {
            const QPointF to = at(i);
            if (to.x() >= left && from.x() <= right) {
                const auto cut = [&](double x) {
                    const double t =
                        to.x() == from.x() ? 0.0 : (x - from.x()) / (to.x() - from.x());
                    return QPointF(x, from.y() + t * (to.y() - from.y()));
                };
                const QPointF a = from.x() < left ? cut(left) : from;
                const QPointF b = to.x() > right ? cut(right) : to;
                LineTo(dc, QPoint(TruncToPixel(a.x()), TruncToPixel(a.y())),
                       QPoint(TruncToPixel(b.x()), TruncToPixel(b.y())), kCurveLine);
            }
            from = to;
        }
        for (int i = 0; i < count; ++i) {
            const QPoint p = PointPixel(i);
            if (p.x() >= left && p.x() <= right)
                dc.fillRect(QRect(p.x() - 2, p.y() - 2, 5, 5), QColor(kPointSquare));
        }
        dc.restore();
    }
    if (HasFocusedPoint() && hasFocus() && m_focusShown) {
        const QPoint p = PointPixel(m_nFocus);
        dc.setPen(QColor(kFocusRing));
        dc.setBrush(Qt::NoBrush);
        dc.drawRect(QRect(p.x() - 4, p.y() - 4, 8, 8));
    }
}

void CGraphDlg::OnLButtonDown(QPoint p)
{
    if (!HasPlot() || !m_pCurve)
        return;
    m_nSel = HitTest(p);
    if (m_nSel == -1) {
        if (!IsInBand(p))
            return;
        const Rect& plot = m_rcPlot;
        const CurvePoint added{ShareAtColumn(p.x()),
                               static_cast<double>(plot.bottom - p.y()) / (plot.bottom - plot.top)};
        m_pCurve->InsertPoint(&added);
        m_nSel = HitTest(p);
        if (m_nSel == -1)
            return;
    }
    m_nFocus = m_nSel;
    // The press is accepted, so Qt sends every mouse event to the editor until the release:
    // the mouse stays captured for the whole gesture.
    setCursor(m_hHandCursor);
    m_bDragging = 1;
    update();
}

void CGraphDlg::OnMouseMove(QPoint p)
{
    if (!HasPlot() || !m_pCurve)
        return;
    const int hit = HitTest(p);
    if (!m_bDragging && hit != -1)
        p = HoveredPointPixel(hit);

    const Rect& plot = m_rcPlot;
    double fx = ShareAtColumn(p.x());
    if (m_bDragging && m_snap)
        fx = SnapShare(p.x(), fx);
    const double fy = 1.0 - static_cast<double>(p.y() - plot.top) / (plot.bottom - plot.top);
    ShowReadout(IsInBand(p) ? Readout(fx, fy) : QString());

    if (m_bDragging) {
        m_pCurve->SetPoint(m_nSel, std::clamp(fx, 0.0, 1.0), std::clamp(fy, 0.0, 1.0));
        if (fy < -kRemoveBeyond || fy > 1.0 + kRemoveBeyond) {
            // End points are refused by the curve and stay pinned at the edge; the drag ends
            // either way while the mouse stays captured until the release.
            m_pCurve->RemovePoint(m_nSel);
            m_nSel = -1;
            m_bDragging = 0;
        }
    } else {
        m_nSel = HitTest(p);
    }
    // Off the points the arrow comes back on every move, except while a point is dragged.
    if (m_nSel != -1)
        setCursor(m_hHandCursor);
    else if (!m_bDragging)
        setCursor(m_hArrowCursor);

    // The plot, the squares of points on its edges and the border.
    update(QRect(QPoint(plot.left - 2, plot.top - 4), QPoint(plot.right + 3, plot.bottom + 3)));
}

void CGraphDlg::OnLButtonUp(QPoint p)
{
    if (HasPlot() && IsInBand(p)) {
        m_nSel = HitTest(p);
        if (m_nSel != -1)
            setCursor(m_hHandCursor);
    }
    m_bDragging = 0;
}

CGraphDlg::Rect CGraphDlg::FitFrameToMargins()
{
    if (!m_pFrame)
        return Rect{0, 0, width(), height()};
    // The frame keeps its left and top; its right and bottom margins become its left one.
    const int left = m_pFrame->x();
    const int top = m_pFrame->y();
    const QSize fitted(std::max(0, width() - 2 * left), std::max(0, height() - top - left));
    if (m_pFrame->size() != fitted)
        m_pFrame->resize(fitted);
    return Rect{left, top, left + fitted.width(), top + fitted.height()};
}

void CGraphDlg::KeepFrameLookWhenDisabled()
{
    if (!m_pFrame)
        return;
    // A disabled editor paints as an enabled one, its frame included.
    QPalette framePalette = palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto colorRole = static_cast<QPalette::ColorRole>(role);
        framePalette.setColor(QPalette::Disabled, colorRole,
                              framePalette.color(QPalette::Active, colorRole));
    }
    m_pFrame->setPalette(framePalette);
}

bool CGraphDlg::HasPlot() const
{
    return m_rcPlot.right > m_rcPlot.left && m_rcPlot.bottom > m_rcPlot.top;
}

bool CGraphDlg::IsInBand(QPoint p) const
{
    const Rect& plot = m_rcPlot;
    return p.x() >= plot.left && p.x() < plot.right + kBandWidening &&
           p.y() >= plot.top - kBandWidening && p.y() < plot.bottom + kBandWidening;
}

QPoint CGraphDlg::PointPixel(int i) const
{
    CurvePoint point{0.0, 0.0};
    m_pCurve->GetPoint(i, &point);
    const Rect& plot = m_rcPlot;
    return QPoint(plot.left + TruncToPixel((plot.right - plot.left) * m_view.FractionOf(point.x)),
                  plot.bottom - TruncToPixel((plot.bottom - plot.top) * point.y));
}

QPoint CGraphDlg::HoveredPointPixel(int i) const
{
    CurvePoint point{0.0, 0.0};
    m_pCurve->GetPoint(i, &point);
    const Rect& plot = m_rcPlot;
    return QPoint(TruncToPixel(plot.left + (plot.right - plot.left) * m_view.FractionOf(point.x)),
                  TruncToPixel(plot.bottom - (plot.bottom - plot.top) * point.y));
}

void CGraphDlg::ShowReadout(const QString& text)
{
    if (m_pReadout)
        m_pReadout->setText(text);
}

// ---- The music beneath the curve ----

void CGraphDlg::SetMusic(const std::vector<PlaylistEntry>& entries, int fadeSeconds)
{
    const auto same = [](const PlaylistEntry& a, const PlaylistEntry& b) {
        return a.path == b.path && a.title == b.title && a.frames == b.frames;
    };
    if (fadeSeconds == m_nMusicFade &&
        std::equal(entries.begin(), entries.end(), m_musicEntries.begin(), m_musicEntries.end(),
                   same))
        return;
    m_musicEntries = entries;
    m_nMusicFade = fadeSeconds;
    m_dMusicSeconds = static_cast<double>(TotalMixFrames(entries, fadeSeconds)) / kOutputRate;
    m_timeline = MakeEntryTimeline(entries, fadeSeconds);
    m_view.SetMixSeconds(m_dMusicSeconds);
    PlaceScrollBar();
    RelayPlot();
    m_envelope.clear();
    m_nEnvelopeColumns = -1;
    ++m_nEnvelopeGeneration; // a result still on its way belongs to other music
    RetireEnvelopeWorker();
    if (HasMusic() && HasPlot() && !m_bEnvelopePaused)
        RequestEnvelope(EnvelopeColumnsWanted());
    update();
}

bool CGraphDlg::HasMusic() const
{
    return !m_timeline.empty() && m_dMusicSeconds > 0.0;
}

void CGraphDlg::RequestEnvelope(int columns)
{
    const uint64_t generation = ++m_nEnvelopeGeneration;
    m_nEnvelopeColumns = columns;
    RetireEnvelopeWorker();
    m_envelopeWorker = std::jthread([this, entries = m_musicEntries, fade = m_nMusicFade, columns,
                                     generation, cache = m_envelopeCache](std::stop_token stop) {
        // Handed to the window's thread; dropped there if the editor is gone by then.
        const auto post = [this, generation](const std::vector<int>& levels, bool final) {
            QMetaObject::invokeMethod(
                this, [this, generation, levels, final] { OnEnvelope(generation, levels, final); },
                Qt::QueuedConnection);
        };
        const std::optional<std::vector<int>> levels =
            MusicEnvelope(entries, fade, columns, stop, cache.get(),
                          [&post](const std::vector<int>& early) { post(early, false); });
        if (levels)
            post(*levels, true);
    });
}

void CGraphDlg::OnEnvelope(uint64_t generation, const std::vector<int>& levels, bool final)
{
    if (generation != m_nEnvelopeGeneration)
        return;
    m_envelope = levels;
    // The first picture of a change: right but for the cross-fades still being read.
    if (!final) {
        update();
        return;
    }
    // Stopped workers end at their next block, if they have not already.
    m_stoppedWorkers.clear();
    update();
    emit EnvelopeReady();
}

void CGraphDlg::PauseEnvelope()
{
    m_bEnvelopePaused = true;
    if (!m_envelopeWorker.joinable())
        return;
    // The result of the stopped work is dropped; the next paint after the pause asks again.
    ++m_nEnvelopeGeneration;
    m_nEnvelopeColumns = -1;
    RetireEnvelopeWorker();
}

void CGraphDlg::ResumeEnvelope()
{
    m_bEnvelopePaused = false;
    update();
}

void CGraphDlg::RetireEnvelopeWorker()
{
    if (!m_envelopeWorker.joinable())
        return;
    m_envelopeWorker.request_stop();
    m_stoppedWorkers.push_back(std::move(m_envelopeWorker));
}

void CGraphDlg::StopEnvelopeWorkers()
{
    m_envelopeWorker.request_stop();
    for (std::jthread& worker : m_stoppedWorkers)
        worker.request_stop();
    if (m_envelopeWorker.joinable())
        m_envelopeWorker.join();
    m_stoppedWorkers.clear();
}

int CGraphDlg::TimeToPixel(double seconds) const
{
    const Rect& plot = m_rcPlot;
    return plot.left +
           TruncToPixel((plot.right - plot.left) * m_view.FractionOf(seconds / m_dMusicSeconds));
}

QString CGraphDlg::FormatReadout(int seconds, double hertz, bool pulse)
{
    const QString beat =
        QString::asprintf("%2.1f Hz ", hertz) +
        QString::fromUtf8(LoadString(pulse ? IDS_READOUT_PULSE : IDS_READOUT_BEAT));
    if (seconds < 0)
        return beat;
    return QString::fromStdString(FormatHMS(seconds)) + QLatin1Char('\n') + beat;
}

QString CGraphDlg::DescribePoints() const
{
    if (m_pCurve == nullptr)
        return QString();
    QStringList points;
    for (int i = 0; i < m_pCurve->GetCount(); ++i) {
        CurvePoint point;
        m_pCurve->GetPoint(i, &point);
        const QString moment = HasMusic() ? QString::fromStdString(FormatHMS(static_cast<int>(
                                                std::clamp(point.x, 0.0, 1.0) * m_dMusicSeconds)))
                                          : QString::asprintf("%.0f%%", point.x * 100.0);
        points << moment + QLatin1Char(' ') + QString::asprintf("%.1f Hz", m_dMaxBeat * point.y);
    }
    return QString::fromUtf8(LoadString(IDS_CURVE_POINTS))
        .arg(m_pCurve->GetCount())
        .arg(points.join(QStringLiteral(", ")));
}

QString CGraphDlg::Readout(double x, double y) const
{
    // The time of a moment past either end of the plot is that end's.
    const int seconds =
        HasMusic() ? static_cast<int>(std::clamp(x, 0.0, 1.0) * m_dMusicSeconds) : -1;
    return FormatReadout(seconds, m_dMaxBeat * y, m_bPulse);
}

void CGraphDlg::DrawMusic(QPainter& dc)
{
    const Rect& plot = m_rcPlot;
    const int height = plot.bottom - plot.top;
    for (const EntryTimeline& entry : m_timeline) {
        if (!entry.HasFade())
            continue;
        const int from = std::max(TimeToPixel(entry.fadeFromSeconds), plot.left);
        const int to = std::max(TimeToPixel(entry.fadeToSeconds), from + 1);
        if (from < plot.right)
            dc.fillRect(QRect(from, plot.top, std::min(to, plot.right) - from, height),
                        QColor(kFadeBand));
    }
    if (!m_envelope.empty()) {
        // Inside a cross-fade band the level is lighter, so that the band shows through it.
        std::vector<bool> inBand(static_cast<size_t>(plot.right - plot.left), false);
        for (const EntryTimeline& entry : m_timeline) {
            if (!entry.HasFade())
                continue;
            const int from = TimeToPixel(entry.fadeFromSeconds) - plot.left;
            const int to = std::max(TimeToPixel(entry.fadeToSeconds) - plot.left, from + 1);
            for (int k = std::max(from, 0); k < std::min<int>(to, inBand.size()); ++k)
                inBand[static_cast<size_t>(k)] = true;
        }
        // Each column shows the loudest of the levels computed within it: the level may have
        // been computed for another zoom, and is shown at this one until the new one comes.
        const auto columns = static_cast<double>(m_envelope.size());
        const double first = m_view.Start() * columns;
        const double perColumn = m_view.Span() * columns / (plot.right - plot.left);
        for (size_t k = 0; k < inBand.size(); ++k) {
            const auto from = static_cast<size_t>(
                std::clamp(first + static_cast<double>(k) * perColumn, 0.0, columns - 1));
            const auto to =
                std::clamp(static_cast<size_t>(first + static_cast<double>(k + 1) * perColumn),
                           from + 1, m_envelope.size());
            const int loudest = *std::max_element(m_envelope.begin() + static_cast<long>(from),
                                                  m_envelope.begin() + static_cast<long>(to));
            const int level = TruncToPixel(height * (loudest / kFullLevel));
            if (level > 0)
                dc.fillRect(QRect(plot.left + static_cast<int>(k), plot.bottom - level, 1, level),
                            QColor(inBand[k] ? kEnvelopeInBand : kEnvelope));
        }
    }
    for (const EntryTimeline& entry : m_timeline) {
        const int x = TimeToPixel(entry.startSeconds);
        if (x >= plot.left && x <= plot.right)
            LineTo(dc, QPoint(x, plot.top), QPoint(x, plot.bottom), kEntryMark);
    }
}

void CGraphDlg::DrawTimeAxis(QPainter& dc) const
{
    const Rect& plot = m_rcPlot;
    const int width = plot.right - plot.left;
    dc.setFont(CreateLabelFont());
    const QFontMetrics metrics = dc.fontMetrics();
    const double shownSeconds = m_view.Span() * m_dMusicSeconds;
    const int step =
        TimeAxis::ChooseStep(width / shownSeconds, m_dMusicSeconds,
                             [&](const QString& text) { return metrics.horizontalAdvance(text); });
    const int tickBottom = plot.bottom + 1 + kTickHeight;
    dc.setPen(QColor(kLabelText));
    for (const TimeAxis::Tick& tick :
         TimeAxis::Ticks(m_view.Start() * m_dMusicSeconds, m_view.End() * m_dMusicSeconds, step,
                         m_dMusicSeconds)) {
        const int x = TimeToPixel(tick.seconds);
        if (x < plot.left || x > plot.right)
            continue;
        LineTo(dc, QPoint(x, plot.bottom + 1), QPoint(x, tickBottom), kBorder);
        if (x + 2 + metrics.horizontalAdvance(tick.text) < plot.right + kLabelMargin - 2)
            dc.drawText(x + 2, tickBottom + metrics.ascent(), tick.text);
    }
}

void CGraphDlg::DrawTitles(QPainter& dc) const
{
    const Rect& plot = m_rcPlot;
    dc.setFont(CreateLabelFont());
    const QFontMetrics metrics = dc.fontMetrics();
    if (plot.bottom - plot.top < metrics.height() + 2 * kTitleInset)
        return;
    dc.setPen(QColor(kTimeText));
    for (size_t i = 0; i < m_timeline.size(); ++i) {
        const double endSeconds =
            i + 1 < m_timeline.size() ? m_timeline[i + 1].startSeconds : m_dMusicSeconds;
        const int from = std::max(TimeToPixel(m_timeline[i].startSeconds), plot.left);
        const int to = std::min(TimeToPixel(endSeconds), plot.right);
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

QString CGraphDlg::TitleAt(QPoint p) const
{
    if (!HasMusic() || !HasPlot())
        return QString();
    const Rect& plot = m_rcPlot;
    if (p.x() < plot.left || p.x() > plot.right || p.y() < plot.top || p.y() > plot.bottom)
        return QString();
    for (const EntryTimeline& entry : m_timeline)
        if (std::abs(TimeToPixel(entry.startSeconds) - p.x()) <= kHitRadius)
            return QString::fromStdString(entry.title);
    for (const EntryTimeline& entry : m_timeline)
        if (entry.HasFade() && p.x() >= TimeToPixel(entry.fadeFromSeconds) &&
            p.x() < TimeToPixel(entry.fadeToSeconds))
            return QString::fromStdString(entry.title);
    return QString();
}

bool CGraphDlg::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString title = TitleAt(help->pos());
    if (title.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), title, this);
    }
    return true;
}

// ---- Zoom, scrolling and the keys ----

CGraphDlg::Rect CGraphDlg::PlotIn(const Rect& r)
{
    const int step = (r.bottom - r.top - 2 * kPlotMargin) / kGridSteps;
    return Rect{r.left + kPlotMargin, r.top + kPlotMargin, r.right - kLabelMargin,
                r.top + kPlotMargin + kGridSteps * step};
}

void CGraphDlg::RelayPlot()
{
    // Until the first paint the editor takes no input, as before.
    if (!HasPlot())
        return;
    const Rect r = PlotArea(FitFrameToMargins());
    if (r.bottom - r.top >= kMinDrawingHeight && r.right - kLabelMargin > r.left + kPlotMargin)
        m_rcPlot = PlotIn(r);
}

double CGraphDlg::ShareAtColumn(double x) const
{
    const Rect& plot = m_rcPlot;
    return m_view.ShareAt((x - plot.left) / (plot.right - plot.left));
}

int CGraphDlg::TimeStripHeight() const
{
    // The ticks and a label's cell under the plot, less the plot's own bottom margin.
    return std::max(0, kTickHeight + 1 + QFontMetrics(CreateLabelFont()).height() + kStripPadding -
                           kPlotMargin);
}

CGraphDlg::Rect CGraphDlg::PlotArea(Rect r) const
{
    if (m_view.IsZoomed())
        r.bottom -= m_pScroll->sizeHint().height() + kStripPadding;
    if (HasMusic())
        r.bottom -= TimeStripHeight();
    return r;
}

void CGraphDlg::PlaceScrollBar()
{
    if (!m_view.IsZoomed()) {
        m_pScroll->hide();
        return;
    }
    const Rect frame = m_pFrame
                           ? Rect{m_pFrame->x(), m_pFrame->y(), m_pFrame->x() + m_pFrame->width(),
                                  m_pFrame->y() + m_pFrame->height()}
                           : Rect{0, 0, width(), height()};
    const int barHeight = m_pScroll->sizeHint().height();
    // Inside the frame's sunken edge.
    m_pScroll->setGeometry(frame.left + kStripPadding, frame.bottom - kStripPadding - barHeight,
                           std::max(0, frame.right - frame.left - 2 * kStripPadding), barHeight);
    const QSignalBlocker quiet(m_pScroll);
    const int page = std::max(1, static_cast<int>(std::lround(m_view.Span() * kScrollUnits)));
    m_pScroll->setRange(0, kScrollUnits - page);
    m_pScroll->setPageStep(page);
    m_pScroll->setSingleStep(std::max(1, page / 10));
    m_pScroll->setValue(static_cast<int>(std::lround(m_view.Start() * kScrollUnits)));
    m_pScroll->show();
}

void CGraphDlg::OnViewChanged()
{
    PlaceScrollBar();
    RelayPlot();
    update();
}

void CGraphDlg::ZoomAt(double anchor, double factor)
{
    m_view.ZoomAt(anchor, factor);
    OnViewChanged();
}

void CGraphDlg::ZoomToFit()
{
    m_view.Fit();
    OnViewChanged();
}

void CGraphDlg::Reveal(double share)
{
    if (share >= m_view.Start() && share <= m_view.End())
        return;
    // Brought in a tenth of the width from the edge it passed.
    const double margin = m_view.Span() / 10;
    m_view.ScrollTo(share < m_view.Start() ? share - margin : share - m_view.Span() + margin);
    OnViewChanged();
}

int CGraphDlg::EnvelopeColumnsWanted() const
{
    const int width = m_rcPlot.right - m_rcPlot.left;
    if (!m_view.IsZoomed())
        return width;
    return static_cast<int>(
        std::min<double>(kMaxEnvelopeColumns, std::ceil(width / m_view.Span())));
}

double CGraphDlg::SnapShare(int x, double share) const
{
    if (!HasMusic())
        return share;
    const double seconds = share * m_dMusicSeconds;
    std::vector<double> candidates = {std::floor(seconds / 60) * 60, std::ceil(seconds / 60) * 60};
    for (const EntryTimeline& entry : m_timeline)
        candidates.push_back(entry.startSeconds);
    double best = share;
    int bestDistance = kSnapPixels + 1;
    for (double candidate : candidates) {
        if (candidate < 0.0 || candidate > m_dMusicSeconds)
            continue;
        const int distance = std::abs(TimeToPixel(candidate) - x);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate / m_dMusicSeconds;
        }
    }
    return best;
}

bool CGraphDlg::HasFocusedPoint() const
{
    return m_pCurve && HasPlot() && m_nFocus >= 0 && m_nFocus < m_pCurve->GetCount();
}

void CGraphDlg::MoveFocusedPoint(double dx, double dy)
{
    CurvePoint point{0.0, 0.0};
    m_pCurve->GetPoint(m_nFocus, &point);
    BeginGesture();
    m_pCurve->SetPoint(m_nFocus, std::clamp(point.x + dx, 0.0, 1.0),
                       std::clamp(point.y + dy, 0.0, 1.0));
    EndGesture();
    m_pCurve->GetPoint(m_nFocus, &point);
    ShowReadout(Readout(point.x, point.y));
    Reveal(point.x);
    update();
}

void CGraphDlg::EditPoint(int i)
{
    if (!m_pCurve || i < 0 || i >= m_pCurve->GetCount() || !(m_dMaxBeat > 0.0))
        return;
    FinishGesture();
    const int count = m_pCurve->GetCount();
    CurvePoint point{0.0, 0.0};
    CurvePoint before{0.0, 0.0};
    CurvePoint after{1.0, 0.0};
    m_pCurve->GetPoint(i, &point);
    // The end points' neighbours are themselves: their moment is fixed.
    m_pCurve->GetPoint(i > 0 ? i - 1 : i, &before);
    m_pCurve->GetPoint(i < count - 1 ? i + 1 : i, &after);
    // The moment in seconds with music, in percent of the mix without.
    const double unit = HasMusic() ? m_dMusicSeconds : 100.0;
    PointEditDialog::Setup setup;
    setup.hasTime = HasMusic();
    setup.position = point.x * unit;
    setup.minPosition = before.x * unit;
    setup.maxPosition = after.x * unit;
    setup.positionFixed = i == 0 || i == count - 1;
    setup.hertz = point.y * m_dMaxBeat;
    setup.maxHertz = m_dMaxBeat;
    setup.pulse = m_bPulse;
    PointEditDialog dialog(setup, this);
    if (dialog.exec() != QDialog::Accepted || m_pCurve->GetCount() != count)
        return;
    BeginGesture();
    m_pCurve->SetPoint(i, std::clamp(dialog.Position() / unit, 0.0, 1.0),
                       std::clamp(dialog.Hertz() / m_dMaxBeat, 0.0, 1.0));
    EndGesture();
    m_nFocus = i;
    m_pCurve->GetPoint(i, &point);
    Reveal(point.x);
    update();
}

void CGraphDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int hit =
        event->button() == Qt::LeftButton && HasPlot() ? HitTest(event->position().toPoint()) : -1;
    if (hit == -1) {
        // As a second press, which is what it always was.
        mousePressEvent(event);
        return;
    }
    m_nFocus = hit;
    EditPoint(hit);
}

void CGraphDlg::wheelEvent(QWheelEvent* event)
{
    const int notches = event->angleDelta().y();
    if (!HasPlot() || notches == 0) {
        event->ignore();
        return;
    }
    const Rect& plot = m_rcPlot;
    if (event->modifiers() & Qt::ControlModifier) {
        const double anchor =
            (event->position().x() - plot.left) / static_cast<double>(plot.right - plot.left);
        ZoomAt(anchor, std::pow(kZoomStep, static_cast<double>(notches) / kWheelNotch));
    } else if (m_view.IsZoomed()) {
        m_view.ScrollTo(m_view.Start() -
                        m_view.Span() * kWheelScroll * notches / static_cast<double>(kWheelNotch));
        OnViewChanged();
    } else {
        event->ignore();
        return;
    }
    event->accept();
}

void CGraphDlg::keyPressEvent(QKeyEvent* event)
{
    if (!m_pCurve || !HasPlot()) {
        QWidget::keyPressEvent(event);
        return;
    }
    m_focusShown = true;
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    const double factor = (event->modifiers() & Qt::ShiftModifier) ? kKeyShiftFactor : 1.0;
    double anchor = 0.5;
    if (HasFocusedPoint()) {
        CurvePoint point{0.0, 0.0};
        m_pCurve->GetPoint(m_nFocus, &point);
        const double at = m_view.FractionOf(point.x);
        if (at >= 0.0 && at <= 1.0)
            anchor = at;
    }
    const double dx = factor * (HasMusic() ? kKeySeconds / m_dMusicSeconds : kKeyShare);
    const double dy = m_dMaxBeat > 0.0 ? factor * kKeyHertz / m_dMaxBeat : 0.0;
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        if (!ctrl)
            break;
        ZoomAt(anchor, kZoomStep);
        return;
    case Qt::Key_Minus:
        if (!ctrl)
            break;
        ZoomAt(anchor, 1.0 / kZoomStep);
        return;
    case Qt::Key_0:
        if (!ctrl)
            break;
        ZoomToFit();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!HasFocusedPoint() || ctrl)
            break;
        MoveFocusedPoint(event->key() == Qt::Key_Left    ? -dx
                         : event->key() == Qt::Key_Right ? dx
                                                         : 0.0,
                         event->key() == Qt::Key_Up     ? dy
                         : event->key() == Qt::Key_Down ? -dy
                                                        : 0.0);
        return;
    case Qt::Key_Delete:
        if (!HasFocusedPoint())
            break;
        BeginGesture();
        m_pCurve->RemovePoint(m_nFocus);
        EndGesture();
        // The point after it takes its place; the last point stays the last.
        m_nFocus = std::min(m_nFocus, m_pCurve->GetCount() - 1);
        update();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!HasFocusedPoint())
            break;
        EditPoint(m_nFocus);
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void CGraphDlg::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (m_pCurve && m_pCurve->GetCount() > 0) {
        if (event->reason() == Qt::TabFocusReason)
            m_nFocus = 0;
        else if (event->reason() == Qt::BacktabFocusReason)
            m_nFocus = m_pCurve->GetCount() - 1;
        else if (!HasFocusedPoint())
            m_nFocus = 0;
    }
    m_focusShown =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
}

void CGraphDlg::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    m_focusShown = false;
    update();
}

bool CGraphDlg::focusNextPrevChild(bool next)
{
    if (hasFocus() && HasFocusedPoint()) {
        const int to = m_nFocus + (next ? 1 : -1);
        if (to >= 0 && to < m_pCurve->GetCount()) {
            m_nFocus = to;
            CurvePoint point{0.0, 0.0};
            m_pCurve->GetPoint(to, &point);
            ShowReadout(Readout(point.x, point.y));
            Reveal(point.x);
            update();
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}
