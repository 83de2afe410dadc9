#include "ui/CurvePanel.h"

#include "engine/model/CBeatCurve.h"
#include "engine/model/CurvePresets.h"
#include "engine/model/MixUnits.h"
#include "engine/text/StringTable.h"
#include "res/ResourceIds.h"
#include "ui/FadeDialog.h"
#include "ui/SettingSlider.h"
#include "ui/TemplateControls.h"
#include "ui/controls/CHoverButton.h"
#include "ui/controls/CSkinSlider.h"
#include "ui/graph/CGraphDlg.h"
#include "ui/graph/CurveReadout.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Pixels the editor's readout keeps beside its widest text.
constexpr int kReadoutPadding = 6;
// The preview's button: square, this many pixels a side.
constexpr int kPreviewSide = 24;
// The lane chooser's width, and the pixels between it and its label and between its row and
// the editor below.
constexpr int kLaneWidth = 74;
constexpr int kLaneGap = 4;
// A preset's ending is laid out as a share of a mix of any length: frames of such a mix.
constexpr uint32_t kEndingFrames = 1000000;
// The chooser's names: the beat's, then each lane's in the lanes' order.
constexpr int kLaneNameIds[1 + kLaneCount] = {IDS_LANE_BEAT, IDS_LANE_CARRIER, IDS_LANE_TONE,
                                              IDS_LANE_NOISE, IDS_LANE_MUSIC};

} // namespace

CurvePanel::CurvePanel(QWidget& window, CBeatCurve& curve, MixLanes& lanes,
                       std::function<ToneSound()> sound, PreviewControl::MixSource mix)
    : QObject(&window), m_window(window), m_curve(curve), m_lanes(lanes), m_sound(std::move(sound)),
      m_graph(new CGraphDlg(&window)), m_preset(TemplateControl<QComboBox>(window, IDC_PRESET)),
      m_graphMode(TemplateControl<QRadioButton>(window, IDC_GRAPH_MODE)),
      m_sliderMode(TemplateControl<QRadioButton>(window, IDC_SLIDER_MODE)),
      m_flatBeat(
          new SettingSlider(window, IDC_FLAT_BEAT, IDC_FLAT_BEAT_TEXT, "%d Hz", kFlatBeatSetting))
{
    m_graph->hide();
    m_graph->SetUp({&m_curve, kBeatScaleHz, TemplateControl<QLabel>(window, IDC_FLAT_BEAT_TEXT)});
    // The template's place holder only gives the editor its place.
    QWidget* place = TemplateControl<QWidget>(window, IDC_GRAPH_FRAME);
    m_graph->setGeometry(place->geometry());
    delete place;
    m_graph->show();
    WidenReadout();
    CreatePresetChooser();
    CreateLaneChooser();

    connect(m_graphMode, &QRadioButton::clicked, this,
            [this] { emit ModeChosen(BeatMode::Graph); });
    connect(m_sliderMode, &QRadioButton::clicked, this,
            [this] { emit ModeChosen(BeatMode::Slider); });
    connect(m_flatBeat, &SettingSlider::Moved, this, &CurvePanel::FlatBeatMoved);

    // At the right edge of the preset chooser, between the beat modes.
    const QRect combo = m_preset->geometry();
    const QRect graph = m_graphMode->geometry();
    const QRect slider = m_sliderMode->geometry();
    const QRect rect(combo.right() + 1 - kPreviewSide,
                     (graph.top() + slider.bottom() + 1 - kPreviewSide) / 2, kPreviewSide,
                     kPreviewSide);
    m_preview = new PreviewControl(&window, m_graph, rect, std::move(mix));
}

void CurvePanel::WidenReadout()
{
    QLabel* readout = TemplateControl<QLabel>(m_window, IDC_FLAT_BEAT_TEXT);
    int needed = 0;
    QStringList lines = CurveReadout::Format(0, kBeatScaleHz, true).split('\n');
    for (const LaneInfo& info : kLaneInfos)
        lines << CurveReadout(kBeatScaleHz, false, 0.0, ScaleOf(info.lane)).At(0.0, 1.0);
    for (const QString& line : lines)
        needed = std::max(needed, readout->fontMetrics().horizontalAdvance(line));
    needed += kReadoutPadding;
    if (readout->width() < needed) {
        QRect widened = readout->geometry();
        widened.setLeft(widened.center().x() - needed / 2);
        widened.setWidth(needed);
        readout->setGeometry(widened);
    }
}

void CurvePanel::CreatePresetChooser()
{
    for (const CurvePreset& preset : CurvePresets()) {
        m_preset->addItem(QString::fromUtf8(preset.name));
        m_preset->setItemData(m_preset->count() - 1, QString::fromUtf8(preset.description),
                              Qt::ToolTipRole);
    }
    // The list opens as a window of its own, which does not inherit the dialog's font.
    m_preset->view()->setFont(m_window.font());
    m_preset->setPlaceholderText(QString::fromUtf8(LoadString(IDS_CUSTOM_CURVE)));
    m_preset->setToolTip(QString::fromUtf8(LoadString(IDS_TIP_PRESET)));
    connect(m_preset, &QComboBox::activated, this, &CurvePanel::OnPresetChosen);
    connect(m_graph, &CGraphDlg::CurveChanged, this, &CurvePanel::ShowPreset);

    const auto addShortcut = [this](QKeyCombination keys, void (CGraphDlg::*step)()) {
        connect(new QShortcut(QKeySequence(keys), &m_window), &QShortcut::activated, m_graph, step);
    };
    addShortcut(Qt::CTRL | Qt::Key_Z, &CGraphDlg::Undo);
    addShortcut(Qt::CTRL | Qt::Key_Y, &CGraphDlg::Redo);
    addShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_Z, &CGraphDlg::Redo);
}

void CurvePanel::CreateLaneChooser()
{
    m_lane = new QComboBox(&m_window);
    for (const int id : kLaneNameIds)
        m_lane->addItem(QString::fromUtf8(LoadString(id)));
    m_lane->view()->setFont(m_window.font());
    m_laneLabel = new QLabel(QString::fromUtf8(LoadString(IDS_LABEL_LANE)), &m_window);
    m_laneLabel->setBuddy(m_lane);
    m_laneLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // In a row of its own over the editor, at its left edge, its label first: the editor gives
    // the row its top. Below the title band and left of the window's stretched column, it stays
    // over the editor's left end as the window grows.
    const QRect place = m_graph->geometry();
    const int height = m_preset->height();
    const int labelWidth =
        m_laneLabel->fontMetrics().horizontalAdvance(m_laneLabel->text()) + kLaneGap;
    m_laneLabel->setGeometry(place.left(), place.top(), labelWidth, height);
    m_lane->setGeometry(place.left() + labelWidth + kLaneGap, place.top(), kLaneWidth, height);
    m_graph->setGeometry(place.adjusted(0, height + kLaneGap, 0, 0));
    // The fades' button in the same row, after the chooser.
    m_fades = new QPushButton(QString::fromUtf8(LoadString(IDS_BUTTON_FADES)), &m_window);
    m_fades->setToolTip(QString::fromUtf8(LoadString(IDS_TIP_FADES)));
    const int fadesWidth = m_fades->sizeHint().width();
    m_fades->setGeometry(m_lane->geometry().right() + 1 + 2 * kLaneGap, place.top(), fadesWidth,
                         height);
    m_fades->setEnabled(false); // until there is music
    connect(m_fades, &QPushButton::clicked, this, &CurvePanel::OnFades);
    connect(m_lane, &QComboBox::activated, this, [this](int index) {
        ChooseLane(index <= 0 ? std::nullopt : std::optional<Lane>(kLaneInfos[index - 1].lane));
    });
    connect(m_graph, &CGraphDlg::CurveChanged, this, &CurvePanel::OnCurveChanged);
    for (const LaneInfo& info : kLaneInfos)
        LoadLane(info.lane);
}

CurveScale CurvePanel::ScaleOf(Lane lane) const
{
    const LaneInfo& info = InfoOf(lane);
    const bool percent = std::strcmp(info.range.unit, "percent") == 0;
    return CurveScale{QString::fromUtf8(LoadString(kLaneNameIds[1 + static_cast<int>(lane)])),
                      info.range.low, info.range.high,
                      percent ? QStringLiteral("%") : QString::fromUtf8(info.range.unit)};
}

void CurvePanel::LoadLane(Lane lane)
{
    const CurveScale scale = ScaleOf(lane);
    std::vector<CurvePoint> points;
    if (const CBeatCurve* held = m_lanes.Get(lane)) {
        points = CurvePointsOf(*held);
    } else {
        const double setting = LaneSetting(lane, m_sound());
        points = {{0.0, setting}, {1.0, setting}};
    }
    for (CurvePoint& point : points)
        point.y = std::clamp(scale.FractionOf(point.y), 0.0, 1.0);
    LaneCurve(lane).Assign(points);
}

void CurvePanel::StoreLane(Lane lane)
{
    const CurveScale scale = ScaleOf(lane);
    std::vector<CurvePoint> points = CurvePointsOf(LaneCurve(lane));
    for (CurvePoint& point : points)
        point.y = std::clamp(scale.ValueAt(point.y), scale.low, scale.high);
    // Back flat at its setting (an undo of its first change), the lane is absent again: it
    // follows the setting as before.
    const double setting = LaneSetting(lane, m_sound());
    const auto atSetting = [&](const CurvePoint& point) {
        return std::abs(point.y - setting) < 1e-9 * scale.high;
    };
    if (points.size() == 2 && atSetting(points[0]) && atSetting(points[1]))
        points.clear();
    m_lanes.Set(lane, points);
}

void CurvePanel::ChooseLane(std::optional<Lane> lane)
{
    m_shown = lane;
    m_lane->setCurrentIndex(lane ? 1 + static_cast<int>(*lane) : 0);
    // Behind the curve edited: the beat, and the lanes the mix holds.
    std::vector<const CBeatCurve*> behind;
    if (lane)
        behind.push_back(&m_curve);
    for (const LaneInfo& info : kLaneInfos)
        if (info.lane != lane && m_lanes.Get(info.lane))
            behind.push_back(&LaneCurve(info.lane));
    if (!lane) {
        m_graph->ShowCurve(&m_curve, CurveScale{QString(), 0.0, kBeatScaleHz, QStringLiteral("Hz")},
                           std::move(behind));
        return;
    }
    // An absent lane stands at the setting as it is now.
    if (!m_lanes.Get(*lane))
        LoadLane(*lane);
    m_graph->ShowCurve(&LaneCurve(*lane), ScaleOf(*lane), std::move(behind));
}

void CurvePanel::ShowLanes()
{
    for (const LaneInfo& info : kLaneInfos)
        LoadLane(info.lane);
    ChooseLane(std::nullopt);
}

void CurvePanel::OnCurveChanged()
{
    const auto laneOf = [this](const CBeatCurve* curve) {
        std::optional<Lane> lane;
        for (const LaneInfo& info : kLaneInfos)
            if (curve == &LaneCurve(info.lane))
                lane = info.lane;
        return lane;
    };
    // The lanes held, but the one shown: those drawn behind it.
    const auto held = [this] {
        std::array<bool, kLaneCount> held{};
        for (const LaneInfo& info : kLaneInfos)
            held[static_cast<size_t>(info.lane)] =
                info.lane != m_shown && m_lanes.Get(info.lane) != nullptr;
        return held;
    };
    const std::array<bool, kLaneCount> heldBefore = held();
    for (const CBeatCurve* changed : m_graph->LastChangedAll())
        if (const std::optional<Lane> lane = laneOf(changed))
            StoreLane(*lane);
    // Shown afresh when another curve changed or other lanes are drawn behind it now.
    const CBeatCurve* shown = m_graph->LastChanged();
    if (shown && (laneOf(shown) != m_shown || held() != heldBefore))
        ChooseLane(laneOf(shown));
}

void CurvePanel::OnPresetChosen(int index)
{
    const std::vector<CurvePreset>& presets = CurvePresets();
    if (index < 0 || static_cast<size_t>(index) >= presets.size())
        return;
    const CurvePreset& preset = presets[static_cast<size_t>(index)];
    ChooseLane(std::nullopt);
    std::vector<CurveHistory::Edit> edits{{&m_curve, PresetCurvePoints(preset)}};
    if (preset.endingShare > 0.0) {
        // The ending replaces the tone's and the music's lanes with the fade out laid on their
        // settings (the noise follows the tone), so that choosing it again changes nothing.
        LanePoints ending;
        ShapeFades(ending, m_sound(), kEndingFrames, 0,
                   static_cast<uint32_t>(std::lround(kEndingFrames * preset.endingShare)));
        AddLaneEdits(ending, {Lane::Tone, Lane::Music}, edits);
    }
    // One change: one undo takes the beat and the lanes back together.
    m_graph->ReplaceCurves(edits);
    ShowPreset();
}

void CurvePanel::AddLaneEdits(const LanePoints& lanes, std::initializer_list<Lane> which,
                              std::vector<CurveHistory::Edit>& edits)
{
    for (const Lane lane : which) {
        std::vector<CurvePoint> points = lanes[static_cast<size_t>(lane)];
        const CurveScale scale = ScaleOf(lane);
        for (CurvePoint& point : points)
            point.y = std::clamp(scale.FractionOf(point.y), 0.0, 1.0);
        edits.push_back({&LaneCurve(lane), std::move(points)});
    }
}

void CurvePanel::OnFades()
{
    const double seconds = m_graph->MusicSeconds();
    if (seconds <= 0.0)
        return;
    FadeDialog dialog(seconds, &m_window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Laid on the lanes as they stand, as the command line lays its fades on its lanes.
    const auto frames = [](double at) {
        return static_cast<uint32_t>(std::lround(at * kOutputRate));
    };
    LanePoints lanes = m_lanes.Points();
    ShapeFades(lanes, m_sound(), frames(seconds), frames(dialog.FadeInSeconds()),
               frames(dialog.FadeOutSeconds()));
    // The music's lane shown, the tone's changed with it.
    std::vector<CurveHistory::Edit> edits;
    AddLaneEdits(lanes, {Lane::Music, Lane::Tone}, edits);
    m_graph->ReplaceCurves(edits);
}

void CurvePanel::ShowMusic()
{
    m_fades->setEnabled(m_graph->isEnabled() && m_graph->MusicSeconds() > 0.0);
}

void CurvePanel::ShowPreset()
{
    const CurvePreset* preset = MatchingPreset(m_curve);
    m_preset->setCurrentIndex(preset ? static_cast<int>(preset - CurvePresets().data()) : -1);
}

void CurvePanel::ShowMode(BeatMode mode)
{
    const bool graph = mode == BeatMode::Graph;
    (graph ? m_graphMode : m_sliderMode)->setChecked(true);
    m_graph->setEnabled(graph);
    m_preset->setEnabled(graph); // in the slider mode the curve is the slider's flat line
    m_lane->setEnabled(graph);
    ShowMusic();
    if (!graph && m_shown)
        ChooseLane(std::nullopt);
    m_flatBeat->Slider()->setVisible(!graph);
    // The readout beside the editor says the slider's beat in the slider mode; in the graph
    // mode it is the curve's, empty until the pointer is over it.
    if (graph)
        TemplateControl<QLabel>(m_window, IDC_FLAT_BEAT_TEXT)->clear();
    else
        m_flatBeat->Show(m_flatBeat->Slider()->value());
    m_graph->update();
}

void CurvePanel::ShowFlatBeat(int hertz)
{
    m_flatBeat->Show(hertz);
}

std::vector<QWidget*> CurvePanel::SetUpKeyboard()
{
    SetBuddies(m_window, {{"Curve preset", m_preset}});
    m_graph->NameParts(QString::fromUtf8(LoadString(IDS_NAME_CURVE_FRAME)),
                       QString::fromUtf8(LoadString(IDS_NAME_CURVE_SCROLL)));
    return NameTabStops({{m_lane, IDS_NAME_LANE},
                         {m_fades, std::nullopt}, // named by its text
                         {m_preset, IDS_NAME_PRESET},
                         {m_preview->Button(), std::nullopt}, // named Play or Stop as it stands
                         {m_graph, std::nullopt},             // named by its accessible interface
                         {m_graphMode, std::nullopt},
                         {m_sliderMode, std::nullopt},
                         {m_flatBeat->Slider(), IDS_NAME_FLAT_BEAT}});
}
