#include "ui/CurvePanel.h"

#include "engine/model/CBeatCurve.h"
#include "engine/model/CurvePresets.h"
#include "engine/text/StringTable.h"
#include "res/ResourceIds.h"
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
#include <QRadioButton>
#include <QShortcut>

#include <algorithm>
#include <utility>

namespace {

// Pixels the editor's readout keeps beside its widest text.
constexpr int kReadoutPadding = 6;
// The preview's button: square, this many pixels a side.
constexpr int kPreviewSide = 24;

} // namespace

CurvePanel::CurvePanel(QWidget& window, CBeatCurve& curve, PreviewControl::MixSource mix)
    : QObject(&window), m_window(window), m_curve(curve), m_graph(new CGraphDlg(&window)),
      m_preset(TemplateControl<QComboBox>(window, IDC_PRESET)),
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
    for (const QString& line : CurveReadout::Format(0, kBeatScaleHz, true).split('\n'))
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

void CurvePanel::OnPresetChosen(int index)
{
    const std::vector<CurvePreset>& presets = CurvePresets();
    if (index < 0 || static_cast<size_t>(index) >= presets.size())
        return;
    m_graph->ReplaceCurve(PresetCurvePoints(presets[static_cast<size_t>(index)]));
    ShowPreset();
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
    return NameTabStops({{m_preset, IDS_NAME_PRESET},
                         {m_preview->Button(), std::nullopt}, // named Play or Stop as it stands
                         {m_graph, std::nullopt},             // named by its accessible interface
                         {m_graphMode, std::nullopt},
                         {m_sliderMode, std::nullopt},
                         {m_flatBeat->Slider(), IDS_NAME_FLAT_BEAT}});
}
