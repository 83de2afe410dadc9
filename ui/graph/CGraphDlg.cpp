#include "ui/graph/CGraphDlg.h"

#include "engine/model/CBeatCurve.h"
#include "res/DialogTemplate.h"
#include "res/Resources.h"
#include "ui/graph/CurveAccessible.h"
#include "ui/graph/CurvePainter.h"
#include "ui/graph/CurveReadout.h"
#include "ui/graph/PointEditDialog.h"
#include "ui/graph/ZoomScrollBar.h"

#include <QAccessible>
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
constexpr int kHitRadius = 2;
constexpr int kBandWidening = 2;
constexpr double kRemoveBeyond = 0.1; // of the plot height, above or below the plot

// Zoom: each wheel notch or key multiplies the scale by this.
constexpr double kZoomStep = 1.25;
constexpr int kWheelNotch = 120;
// A notch of the wheel scrolls a zoomed plot by this share of its width.
constexpr double kWheelScroll = 0.1;
// Shift while dragging snaps within this many pixels.
constexpr int kSnapPixels = 6;
// Keys: a second (ten with Shift) with music, a thousandth (a hundredth) of the mix without;
// a tenth of a hertz (one) up and down.
constexpr double kKeySeconds = 1.0;
constexpr double kKeyShare = 0.001;
constexpr double kKeyHertz = 0.1;
constexpr double kKeyShiftFactor = 10.0;

} // namespace

CGraphDlg::CGraphDlg(QWidget* parent) : QWidget(parent)
{
    CreateFromTemplate();
    // Every paint covers the whole client area, so nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // Reached with Tab, so that a screen reader reads the curve, and by a click, so that the
    // keys act on the points just clicked or dragged.
    setFocusPolicy(Qt::StrongFocus);
    InstallCurveAccessible();
    m_pScroll = new ZoomScrollBar(this);
    connect(m_pScroll, &ZoomScrollBar::Scrolled, this, [this](double start) {
        m_view.ScrollTo(start);
        update();
    });
    connect(this, &CGraphDlg::CurveChanged, this, [this] { NotifyCurveAccessible(this); });
    connect(&m_envelope, &CurveEnvelope::Changed, this, [this](bool final) {
        update();
        // The first picture of a change is right but for the cross-fades still being read.
        if (final)
            emit EnvelopeReady();
    });
    OnInitDialog();
    OnGetMinMaxInfo();
}

CGraphDlg::~CGraphDlg() = default;

void CGraphDlg::SetUp(const Setup& setup)
{
    m_pCurve = setup.curve;
    m_pBeat = setup.curve;
    m_changes.SetCurve(setup.curve);
    m_dMaxBeat = setup.maxBeat;
    m_scale = CurveScale{QString(), 0.0, setup.maxBeat, QStringLiteral("Hz")};
    m_behind.clear();
    m_pReadout = setup.readout;
}

void CGraphDlg::ShowCurve(CBeatCurve* curve, const CurveScale& scale,
                          std::vector<const CBeatCurve*> behind)
{
    FinishGesture();
    m_pCurve = curve;
    m_changes.SetCurve(curve);
    m_scale = scale;
    m_behind = std::move(behind);
    m_nSel = -1;
    if (!m_pCurve || m_nFocus >= m_pCurve->GetCount())
        m_nFocus = m_pCurve && m_pCurve->GetCount() > 0 ? 0 : -1;
    ShowReadout(QString());
    NotifyCurveAccessible(this);
    update();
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

void CGraphDlg::NameParts(const QString& frame, const QString& scrollBar)
{
    if (m_pFrame)
        m_pFrame->setAccessibleName(frame);
    m_pScroll->setAccessibleName(scrollBar);
}

void CGraphDlg::OnInitDialog()
{
    m_hArrowCursor = QCursor(Qt::ArrowCursor);
    m_hHandCursor = res::LoadHandCursor();
    m_bDragging = false;
    m_nSel = -1;
    setCursor(m_hArrowCursor);
}

void CGraphDlg::SetFlatLevel(double y)
{
    if (m_pBeat) {
        FinishGesture();
        if (m_changes.SetFlatLevel(*m_pBeat, y)) {
            m_lastChanged = {m_pBeat};
            emit CurveChanged();
        }
    }
    update();
}

void CGraphDlg::ReplaceCurve(std::span<const CurvePoint> points)
{
    if (!m_pBeat)
        return;
    FinishGesture();
    if (m_changes.Replace(*m_pBeat, points)) {
        m_lastChanged = {m_pBeat};
        emit CurveChanged();
    }
    update();
}

void CGraphDlg::ReplaceCurves(std::span<const CurveHistory::Edit> edits)
{
    FinishGesture();
    if (m_changes.Replace(edits)) {
        m_lastChanged.clear();
        for (const CurveHistory::Edit& edit : edits)
            m_lastChanged.push_back(edit.curve);
        emit CurveChanged();
    }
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
    m_changes.Clear();
}

void CGraphDlg::StepHistory(bool undo)
{
    if (!m_pCurve || !isEnabled())
        return;
    FinishGesture();
    if (std::vector<CBeatCurve*> changed = m_changes.Step(undo); !changed.empty()) {
        m_lastChanged = std::move(changed);
        emit CurveChanged();
        update();
    }
}

void CGraphDlg::BeginGesture()
{
    m_changes.BeginGesture();
}

void CGraphDlg::EndGesture()
{
    if (m_changes.EndGesture()) {
        m_lastChanged = {m_pCurve};
        emit CurveChanged();
    }
}

void CGraphDlg::FinishGesture()
{
    EndGesture();
    if (m_bDragging) {
        m_bDragging = false;
        m_nSel = -1;
        setCursor(m_hArrowCursor);
    }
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
    m_bSnap = (event->modifiers() & Qt::ShiftModifier) != 0;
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

void CGraphDlg::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // The readout tells what lies under the pointer: nothing, once it has gone.
    if (!m_bDragging)
        ShowReadout(QString());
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
        dc.fillRect(frame.ToQRect(), res::BaseGrey());
        const Rect r = PlotArea(frame);
        const bool roomForPlot = r.bottom - r.top >= kMinDrawingHeight &&
                                 r.right - PlotMap::kLabelMargin > r.left + PlotMap::kPlotMargin;
        if (roomForPlot) {
            m_rcPlot = PlotMap::PlotIn(r);
            const PlotMap map = Map();
            const CurvePainter painter(
                {map, m_pCurve, m_view, MusicSeconds(), m_music.Timeline(), m_envelope.Levels(),
                 HasFocusedPoint() && hasFocus() && m_bFocusShown ? m_nFocus : -1,
                 CreateLabelFont(), height(), m_dMaxBeat, m_behind, m_scale});
            painter.DrawGrid(dc);
            painter.DrawBehind(dc);
            painter.DrawCurve(dc);
            if (HasMusic())
                m_envelope.Want(m_music, EnvelopeColumnsWanted());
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

void CGraphDlg::OnLButtonDown(QPoint p)
{
    if (!HasPlot() || !m_pCurve)
        return;
    m_nSel = HitTest(p);
    if (m_nSel == -1) {
        if (!IsInBand(p))
            return;
        const Rect& plot = m_rcPlot;
        const CurvePoint added{Map().ShareAtColumn(p.x()),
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
    m_bDragging = true;
    update();
}

void CGraphDlg::OnMouseMove(QPoint p)
{
    if (!HasPlot() || !m_pCurve)
        return;
    const int hit = HitTest(p);
    if (!m_bDragging && hit != -1)
        p = Map().HoveredPointPixel(*m_pCurve, hit);

    const Rect& plot = m_rcPlot;
    double fx = Map().ShareAtColumn(p.x());
    if (m_bDragging && m_bSnap)
        fx = m_music.Snap(Map(), p.x(), fx, kSnapPixels);
    const double fy = 1.0 - static_cast<double>(p.y() - plot.top) / (plot.bottom - plot.top);
    ShowReadout(IsInBand(p) ? Texts().At(fx, fy) : QString());

    if (m_bDragging) {
        m_pCurve->SetPoint(m_nSel, std::clamp(fx, 0.0, 1.0), std::clamp(fy, 0.0, 1.0));
        if (fy < -kRemoveBeyond || fy > 1.0 + kRemoveBeyond) {
            // End points are refused by the curve and stay pinned at the edge; the drag ends
            // either way while the mouse stays captured until the release.
            m_pCurve->RemovePoint(m_nSel);
            m_nSel = -1;
            m_bDragging = false;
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
    m_bDragging = false;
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

PlotMap CGraphDlg::Map() const
{
    return PlotMap(m_rcPlot, m_view, m_music.Seconds());
}

QPoint CGraphDlg::PointPixel(int i) const
{
    return Map().PointPixel(*m_pCurve, i);
}

bool CGraphDlg::IsInBand(QPoint p) const
{
    const Rect& plot = m_rcPlot;
    return p.x() >= plot.left && p.x() < plot.right + kBandWidening &&
           p.y() >= plot.top - kBandWidening && p.y() < plot.bottom + kBandWidening;
}

void CGraphDlg::ShowReadout(const QString& text)
{
    if (m_pReadout)
        m_pReadout->setText(text);
}

void CGraphDlg::AnnounceReadout(const QString& text)
{
    ShowReadout(text);
    if (m_pReadout) {
        // Read out as it changes: the point the keys now act on, its moment and beat.
        QAccessibleEvent event(m_pReadout, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

// ---- The music beneath the curve ----

void CGraphDlg::SetMusic(const std::vector<PlaylistEntry>& entries, int fadeSeconds)
{
    if (!m_music.Set(entries, fadeSeconds))
        return;
    m_view.SetMixSeconds(m_music.Seconds());
    PlaceScrollBar();
    RelayPlot();
    m_envelope.Drop();
    if (HasMusic() && HasPlot())
        m_envelope.Want(m_music, EnvelopeColumnsWanted());
    update();
}

bool CGraphDlg::HasMusic() const
{
    return m_music.Has();
}

double CGraphDlg::MusicSeconds() const
{
    return HasMusic() ? m_music.Seconds() : 0.0;
}

void CGraphDlg::PauseEnvelope()
{
    m_envelope.Pause();
}

void CGraphDlg::ResumeEnvelope()
{
    m_envelope.Resume();
    update();
}

CurveReadout CGraphDlg::Texts() const
{
    return CurveReadout(m_dMaxBeat, m_bPulse, MusicSeconds(), m_scale);
}

QString CGraphDlg::DescribePoints() const
{
    return m_pCurve ? Texts().Describe(*m_pCurve) : QString();
}

QString CGraphDlg::TitleAt(QPoint p) const
{
    if (!HasMusic() || !HasPlot())
        return QString();
    const Rect& plot = m_rcPlot;
    if (p.x() < plot.left || p.x() > plot.right || p.y() < plot.top || p.y() > plot.bottom)
        return QString();
    return m_music.TitleAtColumn(Map(), p.x(), kHitRadius);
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

void CGraphDlg::RelayPlot()
{
    // Until the first paint the editor takes no input, as before.
    if (!HasPlot())
        return;
    const Rect r = PlotArea(FitFrameToMargins());
    if (r.bottom - r.top >= kMinDrawingHeight &&
        r.right - PlotMap::kLabelMargin > r.left + PlotMap::kPlotMargin)
        m_rcPlot = PlotMap::PlotIn(r);
}

int CGraphDlg::TimeStripHeight() const
{
    // The ticks and a label's cell under the plot, less the plot's own bottom margin.
    return std::max(0, PlotMap::kTickHeight + 1 + QFontMetrics(CreateLabelFont()).height() +
                           PlotMap::kStripPadding - PlotMap::kPlotMargin);
}

CGraphDlg::Rect CGraphDlg::PlotArea(Rect r) const
{
    if (m_view.IsZoomed())
        r.bottom -= m_pScroll->sizeHint().height() + PlotMap::kStripPadding;
    if (HasMusic())
        r.bottom -= TimeStripHeight();
    return r;
}

void CGraphDlg::PlaceScrollBar()
{
    m_pScroll->Show(m_view, m_pFrame ? PlotRect{m_pFrame->x(), m_pFrame->y(),
                                                m_pFrame->x() + m_pFrame->width(),
                                                m_pFrame->y() + m_pFrame->height()}
                                     : PlotRect{0, 0, width(), height()});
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
    return CurveEnvelope::ColumnsFor(m_rcPlot.right - m_rcPlot.left, m_view);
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
    AnnounceReadout(Texts().At(point.x, point.y));
    Reveal(point.x);
    update();
}

void CGraphDlg::EditPoint(int i)
{
    if (!m_pCurve || i < 0 || i >= m_pCurve->GetCount() || !(m_scale.high > m_scale.low))
        return;
    FinishGesture();
    const int count = m_pCurve->GetCount();
    PointEditDialog dialog(
        PointEditDialog::SetupFor(*m_pCurve, i, MusicSeconds(), m_scale, m_bPulse), this);
    if (dialog.exec() != QDialog::Accepted || m_pCurve->GetCount() != count)
        return;
    const CurvePoint chosen = dialog.ChosenPoint();
    BeginGesture();
    m_pCurve->SetPoint(i, chosen.x, chosen.y);
    EndGesture();
    m_nFocus = i;
    CurvePoint point{0.0, 0.0};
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
    m_bFocusShown = true;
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
    const double dx = factor * (HasMusic() ? kKeySeconds / m_music.Seconds() : kKeyShare);
    // A lane's values step by whole units (Hz, percent), the beat's by tenths of a hertz.
    const double span = m_scale.high - m_scale.low;
    const double dy = span > 0.0 ? factor * (m_scale.IsLane() ? 1.0 : kKeyHertz) / span : 0.0;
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
    m_bFocusShown =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
}

void CGraphDlg::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    m_bFocusShown = false;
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
            AnnounceReadout(Texts().At(point.x, point.y));
            Reveal(point.x);
            update();
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}
