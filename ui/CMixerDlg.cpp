#include "ui/CMixerDlg.h"

#include "audio/OutputFormat.h"
#include "engine/model/CurvePresets.h"
#include "engine/model/PlaylistEntry.h"
#include "engine/text/SecondsToHMS.h"
#include "engine/text/SourceMessages.h"
#include "engine/text/StringTable.h"
#include "platform/InstallPath.h"
#include "platform/SystemServices.h"
#include "res/ButtonLayout.h"
#include "res/DialogTemplate.h"
#include "res/Resources.h"
#include "ui/CFileDialog.h"
#include "ui/CMessageBox.h"
#include "ui/CMixingDlg.h"
#include "ui/LengthProgress.h"
#include "ui/MixRecovery.h"
#include "ui/NaturalOrder.h"
#include "ui/OpenDocument.h"
#include "ui/PlaylistTable.h"
#include "ui/PreviewControl.h"
#include "ui/SpaceText.h"
#include "ui/TextFields.h"
#include "ui/controls/CHoverButton.h"
#include "ui/controls/CSkinSlider.h"
#include "ui/controls/ElidingLabel.h"
#include "ui/graph/CGraphDlg.h"
#include "ui/graph/CurveReadout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QRadioButton>
#include <QSettings>
#include <QShortcut>
#include <QSignalBlocker>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <utility>

namespace {

constexpr int kBeatModeGraph = 0;
constexpr int kBeatModeSlider = 1;
// Pixels the editor's readout keeps beside its widest text.
constexpr int kReadoutPadding = 6;

// The five sliders: each with its readout, the readout's text of a position, the setting it
// sets and that setting's range and default.
struct SliderSetting
{
    int sliderId;
    int readoutId;
    const char* format;
    int& (*value)(MixSettings&);
    const IntSetting& setting;
};

const SliderSetting kSliders[] = {
    {IDC_FADE, IDC_FADE_TEXT, "%d seconds", [](MixSettings& s) -> int& { return s.fadeSeconds; },
     kFadeSetting},
    {IDC_CARRIER, IDC_CARRIER_TEXT, "%d Hz",
     [](MixSettings& s) -> int& { return s.sound.carrierHz; }, kCarrierSetting},
    {IDC_MIN_VOLUME, IDC_MIN_VOLUME_TEXT, "%d%%",
     [](MixSettings& s) -> int& { return s.sound.minVolume; }, kMinVolumeSetting},
    {IDC_DYNAMICS, IDC_DYNAMICS_TEXT, "%d%%",
     [](MixSettings& s) -> int& { return s.sound.dynamics; }, kDynamicsSetting},
    {IDC_NOISE_LEVEL, IDC_NOISE_LEVEL_TEXT, "%d%%",
     [](MixSettings& s) -> int& { return s.sound.noiseLevel; }, kNoiseLevelSetting},
    {IDC_FLAT_BEAT, IDC_FLAT_BEAT_TEXT, "%d Hz",
     [](MixSettings& s) -> int& { return s.flatBeatHz; }, kFlatBeatSetting},
};

Qt::Alignment StaticAlignment(const DialogControl& control)
{
    Qt::Alignment alignment = Qt::AlignLeft;
    if (control.Has(dlgstyle::StaticRight))
        alignment = Qt::AlignRight;
    else if (control.Has(dlgstyle::StaticCenter))
        alignment = Qt::AlignHCenter;
    return alignment | (control.Has(dlgstyle::StaticCenterImage) ? Qt::AlignVCenter : Qt::AlignTop);
}

// Sets a slider's range and position without it reporting a movement: only the user's
// movements reach OnHScroll.
void SetSlider(QAbstractSlider* slider, int minimum, int maximum, int position)
{
    const QSignalBlocker blocker(slider);
    slider->setRange(minimum, maximum);
    slider->setValue(position);
}

// The local files among dropped items, in their order.
QStringList DroppedFiles(const QMimeData* data)
{
    QStringList paths;
    if (data == nullptr)
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

bool IsMixFile(const QString& path)
{
    return IsMixFileName(QFile::encodeName(path).toStdString());
}

const SliderSetting* SliderOf(int sliderId)
{
    for (const SliderSetting& row : kSliders)
        if (row.sliderId == sliderId)
            return &row;
    return nullptr;
}

} // namespace

CMixerDlg::CMixerDlg(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    CreateControls();
    ConnectControls();
    CreateShortcuts();
    setAcceptDrops(true);
    OnInitDialog();
    qApp->installEventFilter(this);
}

CMixerDlg::~CMixerDlg()
{
    qApp->removeEventFilter(this);
}

int CMixerDlg::DoModal()
{
    RestoreWindowPlace();
    return exec();
}

QWidget* CMixerDlg::GetDlgItem(int id) const
{
    return findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

template <class Control> Control* CMixerDlg::Item(int id) const
{
    return dynamic_cast<Control*>(GetDlgItem(id));
}

int CMixerDlg::GetTotalSeconds() const
{
    return TotalLengthSeconds(m_entries, m_settings.fadeSeconds);
}

QString CMixerDlg::GetOutputPath() const
{
    return QFile::decodeName(QByteArray::fromStdString(m_outputPath));
}

void CMixerDlg::CreateControls()
{
    const DialogTemplate* layout = FindDialogTemplate(kDialogMain);
    setWindowTitle(QString::fromUtf8(layout->caption));
    setFont(DialogFont());
    // The layout's size is the least; the window grows from it.
    m_layout.emplace(layout->PixelSize());
    setMinimumSize(layout->PixelSize());
    resize(layout->PixelSize());

    m_beatModeGroup = new QButtonGroup(this);
    for (const DialogControl& control : layout->controls) {
        QWidget* widget = nullptr;
        const QString text = QString::fromUtf8(control.text);
        switch (control.kind) {
        case ControlKind::ListBox:
            m_listPlaylist = new PlaylistTable(this);
            m_listPlaylist->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            m_listPlaylist->setLineWidth(1);
            widget = m_listPlaylist;
            break;
        case ControlKind::Trackbar: {
            auto* slider = new CSkinSlider(this);
            slider->setOrientation(Qt::Horizontal);
            widget = slider;
            break;
        }
        case ControlKind::Button:
            if (control.Has(dlgstyle::AutoRadioButton)) {
                auto* radio = new QRadioButton(text, this);
                m_beatModeGroup->addButton(radio, control.id == IDC_GRAPH_MODE ? kBeatModeGraph
                                                                               : kBeatModeSlider);
                widget = radio;
            } else {
                auto* check = new QCheckBox(text, this);
                if (control.Has(dlgstyle::LeftText))
                    check->setLayoutDirection(Qt::RightToLeft);
                widget = check;
            }
            break;
        case ControlKind::Static:
            if (control.Has(dlgstyle::StaticBlackFrame)) {
                widget = new QWidget(this); // the hidden place holder of the graph editor
                break;
            }
            {
                // A long output name ends in an ellipsis rather than a cut letter.
                auto* label = control.id == IDC_OUTPUT_NAME ? new ElidingLabel(text, this)
                                                            : new QLabel(text, this);
                label->setAlignment(StaticAlignment(control));
                if (control.Has(dlgstyle::StaticSunken)) {
                    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                    label->setLineWidth(1);
                }
                widget = label;
            }
            break;
        case ControlKind::ProgressBar:
            break;
        case ControlKind::ComboBox:
            widget = new QComboBox(this);
            if (control.id == IDC_PRESET)
                m_comboPreset = static_cast<QComboBox*>(widget);
            break;
        }
        if (widget == nullptr)
            continue;
        widget->setGeometry(control.PixelRect());
        if (control.id != kNoControlId)
            widget->setObjectName(QString::number(control.id));
        widget->setVisible(control.visible);
    }
    FitTextFields(*this);
}

void CMixerDlg::ConnectControls()
{
    for (const SliderSetting& row : kSliders) {
        QAbstractSlider* slider = Item<QAbstractSlider>(row.sliderId);
        connect(slider, &QAbstractSlider::valueChanged, this,
                [this, slider] { OnHScroll(slider); });
    }
    connect(Item<QCheckBox>(IDC_MEDIUM_TONE), &QCheckBox::clicked, this, &CMixerDlg::OnMediumTone);
    connect(Item<QCheckBox>(IDC_HIGH_TONE), &QCheckBox::clicked, this, &CMixerDlg::OnHighTone);
    connect(Item<QComboBox>(IDC_TONE_FORM), &QComboBox::activated, this, &CMixerDlg::OnToneForm);
    connect(Item<QComboBox>(IDC_NOISE), &QComboBox::activated, this, &CMixerDlg::OnNoise);
    connect(Item<QRadioButton>(IDC_GRAPH_MODE), &QRadioButton::clicked, this,
            &CMixerDlg::OnGraphMode);
    connect(Item<QRadioButton>(IDC_SLIDER_MODE), &QRadioButton::clicked, this,
            &CMixerDlg::OnSliderMode);
}

bool CMixerDlg::OnInitDialog()
{
    setWindowIcon(res::LoadAppIcon());

    m_outputPath.clear();
    Item<QLabel>(IDC_OUTPUT_NAME)->clear();

    for (const SliderSetting& row : kSliders)
        Item<CSkinSlider>(row.sliderId)->SetBitmaps(res::kBitmapChannel, res::kBitmapThumb);

    m_graph = new CGraphDlg(this);
    m_graph->hide();
    m_graph->SetUp({&m_curve, kBeatScaleHz, Item<QLabel>(IDC_FLAT_BEAT_TEXT)});

    m_listPlaylist->SetEntries({});
    connect(m_listPlaylist, &PlaylistTable::DeleteRequested, this, &CMixerDlg::OnDeleteEntry);
    connect(m_listPlaylist, &PlaylistTable::MoveRequested, this, &CMixerDlg::MoveEntries);
    UpdateLength();

    PlaceGraphEditor();
    CreatePresetChooser();
    CreateToneChoosers();
    CreateLoudnessChooser();

    RestoreDefaults();
    m_graph->ClearHistory(); // the window opens with nothing to undo

    OnCtlColor(this);
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        OnCtlColor(control);

    LoadBackground();
    CreateButtons();
    CreatePreview();
    SetUpKeyboardAccess();
    m_savedMix = CurrentMix();
    m_pRecovery = new MixRecovery(this, GetStateDir(), [this] {
        return MixRecovery::State{CurrentMix(), m_savedMix, m_mixPath};
    });
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!control->isWindow())
            m_baseRects.emplace_back(control, control->geometry());
    return true;
}

void CMixerDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    for (const auto& [control, base] : m_baseRects)
        if (control)
            control->setGeometry(
                m_layout->Place(base, control == m_listPlaylist || control == m_graph, size()));
}

namespace {

QSettings WindowSettings()
{
    return QSettings(QStringLiteral("velmira"), QStringLiteral("window"));
}

const QString kGeometryKey = QStringLiteral("main/geometry");

} // namespace

void CMixerDlg::RestoreWindowPlace()
{
    const QByteArray geometry = WindowSettings().value(kGeometryKey).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
}

void CMixerDlg::SaveWindowPlace() const
{
    WindowSettings().setValue(kGeometryKey, saveGeometry());
}

void CMixerDlg::done(int result)
{
    SaveWindowPlace();
    QDialog::done(result);
}

void CMixerDlg::SetUpKeyboardAccess()
{
    // Tab follows the panels as they are read: the mix's commands at the left, the playlist,
    // the output, the curve, the carrier tone; the check boxes and radio buttons are named by
    // their own text.
    const struct
    {
        QWidget* control;
        std::optional<StringId> name;
    } order[] = {
        {GetDlgItem(ID_START), IDS_NAME_START},
        {GetDlgItem(ID_RESTORE), IDS_NAME_RESTORE},
        {GetDlgItem(ID_NEW), IDS_NAME_NEW},
        {GetDlgItem(ID_OPEN), IDS_NAME_OPEN},
        {GetDlgItem(ID_SAVE), IDS_NAME_SAVE},
        {GetDlgItem(ID_SAVE_AS), IDS_NAME_SAVE_AS},
        {GetDlgItem(ID_GUIDE), IDS_NAME_GUIDE},
        {m_listPlaylist, IDS_NAME_PLAYLIST},
        {GetDlgItem(ID_ADD), IDS_NAME_ADD},
        {GetDlgItem(ID_DELETE), IDS_NAME_DELETE},
        {GetDlgItem(ID_CLEAR), IDS_NAME_CLEAR},
        {GetDlgItem(ID_UP), IDS_NAME_UP},
        {GetDlgItem(ID_DOWN), IDS_NAME_DOWN},
        {GetDlgItem(ID_OUTPUT), IDS_NAME_OUTPUT},
        {GetDlgItem(IDC_FADE), IDS_NAME_FADE},
        {GetDlgItem(IDC_LOUDNESS), IDS_NAME_LOUDNESS},
        {m_comboPreset, IDS_NAME_PRESET},
        {m_pPreview->Button(), std::nullopt}, // named Play or Stop as it stands
        {m_graph, std::nullopt},              // named by its accessible interface
        {GetDlgItem(IDC_GRAPH_MODE), std::nullopt},
        {GetDlgItem(IDC_SLIDER_MODE), std::nullopt},
        {GetDlgItem(IDC_FLAT_BEAT), IDS_NAME_FLAT_BEAT},
        {GetDlgItem(IDC_CARRIER), IDS_NAME_CARRIER},
        {GetDlgItem(IDC_MEDIUM_TONE), std::nullopt},
        {GetDlgItem(IDC_HIGH_TONE), std::nullopt},
        {GetDlgItem(IDC_TONE_FORM), IDS_NAME_TONE_FORM},
        {GetDlgItem(IDC_NOISE), IDS_NAME_NOISE},
        {GetDlgItem(IDC_NOISE_LEVEL), IDS_NAME_NOISE_LEVEL},
        {GetDlgItem(IDC_MIN_VOLUME), IDS_NAME_MIN_VOLUME},
        {GetDlgItem(IDC_DYNAMICS), IDS_NAME_DYNAMICS},
    };
    QWidget* previous = nullptr;
    for (const auto& step : order) {
        if (step.name)
            step.control->setAccessibleName(QString::fromUtf8(LoadString(*step.name)));
        if (previous != nullptr)
            setTabOrder(previous, step.control);
        previous = step.control;
    }
    // The label beside a slider or chooser is its buddy: a screen reader hears the control
    // labelled by it.
    const struct
    {
        const char* label; // the label's text in the dialog template
        int control;
    } buddies[] = {
        {"Fade", IDC_FADE},   {"Frequency", IDC_CARRIER},      {"Tone", IDC_TONE_FORM},
        {"Noise", IDC_NOISE}, {"Min. volume", IDC_MIN_VOLUME}, {"Dynamics", IDC_DYNAMICS},
    };
    for (QLabel* label : findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        for (const auto& buddy : buddies)
            if (label->text() == QLatin1String(buddy.label))
                label->setBuddy(GetDlgItem(buddy.control));
    // The window opens with the playlist in hand, as it always has.
    m_listPlaylist->setFocus();
}

void CMixerDlg::CreateShortcuts()
{
    const auto add = [this](QKeyCombination keys, auto handler) {
        connect(new QShortcut(QKeySequence(keys), this), &QShortcut::activated, this, handler);
    };
    add(Qt::CTRL | Qt::Key_O, [this] { OnOpenMix(); });
    add(Qt::CTRL | Qt::Key_S, [this] { OnSaveMix(); });
    add(Qt::CTRL | Qt::SHIFT | Qt::Key_S, [this] { OnSaveMixAs(); });
}

void CMixerDlg::PlaceGraphEditor()
{
    m_graph->setGeometry(GetDlgItem(IDC_GRAPH_FRAME)->geometry());
    m_graph->show();
    // The editor's readout shows the time too once there is music, on a line of its own above
    // the beat: it widens about its centre to hold the widest line.
    QLabel* readout = Item<QLabel>(IDC_FLAT_BEAT_TEXT);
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

void CMixerDlg::CreatePresetChooser()
{
    for (const CurvePreset& preset : CurvePresets()) {
        m_comboPreset->addItem(QString::fromUtf8(preset.name));
        m_comboPreset->setItemData(m_comboPreset->count() - 1,
                                   QString::fromUtf8(preset.description), Qt::ToolTipRole);
    }
    // The list opens as a window of its own, which does not inherit the dialog's font.
    m_comboPreset->view()->setFont(font());
    m_comboPreset->setPlaceholderText(QString::fromUtf8(LoadString(IDS_CUSTOM_CURVE)));
    m_comboPreset->setToolTip(QString::fromUtf8(LoadString(IDS_TIP_PRESET)));
    connect(m_comboPreset, &QComboBox::activated, this, &CMixerDlg::OnPresetChosen);
    connect(m_graph, &CGraphDlg::CurveChanged, this, &CMixerDlg::ShowPreset);
    // The preview plays from the moment last clicked over the music.
    connect(m_graph, &CGraphDlg::MomentClicked, this, [this](double share) {
        const auto frames = static_cast<double>(TotalMixFrames(m_entries, m_settings.fadeSeconds));
        SetPreviewStart(static_cast<uint32_t>(share * frames));
    });

    const auto addShortcut = [this](QKeyCombination keys, void (CGraphDlg::*step)()) {
        connect(new QShortcut(QKeySequence(keys), this), &QShortcut::activated, m_graph, step);
    };
    addShortcut(Qt::CTRL | Qt::Key_Z, &CGraphDlg::Undo);
    addShortcut(Qt::CTRL | Qt::Key_Y, &CGraphDlg::Redo);
    addShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_Z, &CGraphDlg::Redo);
}

void CMixerDlg::CreateToneChoosers()
{
    // Items in the order of ToneForm and NoiseColor, so that an index is the value.
    const struct
    {
        int id;
        std::vector<StringId> items;
        StringId tip;
    } choosers[] = {
        {IDC_TONE_FORM,
         {IDS_TONE_BINAURAL, IDS_TONE_MONAURAL, IDS_TONE_ISOCHRONIC},
         IDS_TIP_TONE_FORM},
        {IDC_NOISE,
         {IDS_NOISE_OFF, IDS_NOISE_WHITE, IDS_NOISE_PINK, IDS_NOISE_BROWN},
         IDS_TIP_NOISE},
    };
    for (const auto& chooser : choosers) {
        auto* combo = Item<QComboBox>(chooser.id);
        for (const StringId item : chooser.items)
            combo->addItem(QString::fromUtf8(LoadString(item)));
        combo->view()->setFont(font());
        combo->setToolTip(QString::fromUtf8(LoadString(chooser.tip)));
    }
    Item<QWidget>(IDC_NOISE_LEVEL)->setToolTip(QString::fromUtf8(LoadString(IDS_TIP_NOISE)));
}

void CMixerDlg::CreateLoudnessChooser()
{
    // Each item holds its target (none for "as mixed"); an item for a target of a mix file
    // that no preset names is added after them when needed.
    auto* combo = Item<QComboBox>(IDC_LOUDNESS);
    combo->addItem(QString::fromUtf8(LoadString(IDS_LOUDNESS_AS_MIXED)));
    for (const LoudnessPreset& preset : kLoudnessPresets)
        combo->addItem(QString::fromUtf8(LoadString(preset.name)), preset.lufs);
    combo->view()->setFont(font());
    combo->setToolTip(QString::fromUtf8(LoadString(IDS_TIP_LOUDNESS)));
    connect(combo, &QComboBox::activated, this, &CMixerDlg::OnLoudness);
}

void CMixerDlg::OnLoudness(int index)
{
    const QVariant lufs = Item<QComboBox>(IDC_LOUDNESS)->itemData(index);
    m_settings.loudnessLufs =
        lufs.isValid() ? std::optional<double>(lufs.toDouble()) : std::optional<double>();
}

void CMixerDlg::ShowLoudness()
{
    auto* combo = Item<QComboBox>(IDC_LOUDNESS);
    constexpr int kPresetItems = 1 + static_cast<int>(std::size(kLoudnessPresets));
    while (combo->count() > kPresetItems)
        combo->removeItem(kPresetItems);
    if (!m_settings.loudnessLufs) {
        combo->setCurrentIndex(0);
        return;
    }
    int index = combo->findData(*m_settings.loudnessLufs);
    if (index < 0) {
        const QString lufs = QString::number(*m_settings.loudnessLufs, 'g', 4);
        combo->addItem(QString::fromUtf8(LoadString(IDS_LOUDNESS_OTHER)).arg(lufs),
                       *m_settings.loudnessLufs);
        index = kPresetItems;
    }
    combo->setCurrentIndex(index);
}

void CMixerDlg::OnToneForm(int index)
{
    m_settings.sound.form = static_cast<ToneForm>(index);
    m_graph->SetPulse(m_settings.sound.form == ToneForm::Isochronic);
}

void CMixerDlg::OnNoise(int index)
{
    m_settings.sound.noise = static_cast<NoiseColor>(index);
    Item<QWidget>(IDC_NOISE_LEVEL)->setEnabled(m_settings.sound.noise != NoiseColor::Off);
}

void CMixerDlg::CreatePreview()
{
    // In the curve panel: at the right edge of the preset chooser, between the beat modes.
    constexpr int kSide = 24;
    const QRect combo = GetDlgItem(IDC_PRESET)->geometry();
    const QRect graph = GetDlgItem(IDC_GRAPH_MODE)->geometry();
    const QRect slider = GetDlgItem(IDC_SLIDER_MODE)->geometry();
    const QRect rect(combo.right() + 1 - kSide, (graph.top() + slider.bottom() + 1 - kSide) / 2,
                     kSide, kSide);
    m_pPreview = new PreviewControl(this, m_graph, rect, [this] {
        return PreviewMix{MakeMixParams(m_outputPath, m_entries, m_settings, m_curve),
                          CurvePointsOf(m_curve)};
    });
}

void CMixerDlg::SetPreviewStart(uint32_t frame)
{
    m_pPreview->SetStart(frame);
}

void CMixerDlg::LoadBackground()
{
    m_bmpBackground = res::LoadBitmap(res::kBitmapBackground);
}

void CMixerDlg::CreateButtons()
{
    for (const ButtonPlacement& placement : MainWindowButtons()) {
        auto* button = new CHoverButton(this);
        button->setObjectName(QString::number(placement.command));
        button->LoadStrip(placement.strip);
        button->SetTip(LoadString(placement.tipStringId), true);
        button->setGeometry(placement.rect);
        button->show();
        button->update();
        const int command = placement.command;
        connect(button, &QAbstractButton::clicked, this, [this, command] { OnCommand(command); });
    }
}

void CMixerDlg::OnCommand(int id)
{
    switch (id) {
    case ID_START:
        OnStartMix();
        break;
    case ID_RESTORE:
        RestoreDefaults();
        break;
    case ID_NEW:
        OnNewMix();
        break;
    case ID_GUIDE:
        OnUserGuide();
        break;
    case ID_ADD:
        OnAddFiles();
        break;
    case ID_DELETE:
        OnDeleteEntry();
        break;
    case ID_CLEAR:
        OnClearPlaylist();
        break;
    case ID_UP:
        OnMoveUp();
        break;
    case ID_DOWN:
        OnMoveDown();
        break;
    case ID_OUTPUT:
        OnChooseOutput();
        break;
    case ID_OPEN:
        OnOpenMix();
        break;
    case ID_SAVE:
        OnSaveMix();
        break;
    case ID_SAVE_AS:
        OnSaveMixAs();
        break;
    default:
        break;
    }
}

void CMixerDlg::OnCtlColor(QWidget* control)
{
    // Text backgrounds and the list box stand on the base grey of the background picture.
    QPalette palette = control->palette();
    if (qobject_cast<PlaylistTable*>(control) != nullptr) {
        palette.setColor(QPalette::Base, res::BaseGrey());
        palette.setColor(QPalette::Text, Qt::black);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // The drop-down list as well; the custom-curve text reads as a name, not as a hint.
        for (const QPalette::ColorRole face : {QPalette::Button, QPalette::Base, QPalette::Window})
            palette.setColor(face, res::BaseGrey());
        for (const QPalette::ColorRole text : {QPalette::ButtonText, QPalette::Text,
                                               QPalette::WindowText, QPalette::PlaceholderText})
            palette.setColor(text, Qt::black);
        combo->view()->setPalette(palette);
    } else if (control == this || qobject_cast<QLabel*>(control) != nullptr ||
               qobject_cast<QCheckBox*>(control) != nullptr ||
               qobject_cast<QRadioButton*>(control) != nullptr) {
        palette.setColor(QPalette::Window, res::BaseGrey());
        palette.setColor(QPalette::WindowText, Qt::black);
        control->setBackgroundRole(QPalette::Window);
        control->setAutoFillBackground(true);
    } else {
        return;
    }
    control->setPalette(palette);
}

bool CMixerDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (PreTranslateMessage(watched, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool CMixerDlg::PreTranslateMessage(QObject* receiver, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (widget == nullptr || !isAncestorOf(widget))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Space presses the focused button, check box or radio button; elsewhere it is the
    // preview's key.
    if (event->type() == QEvent::ShortcutOverride && key->key() == Qt::Key_Space &&
        key->modifiers() == Qt::NoModifier && qobject_cast<QAbstractButton*>(widget) != nullptr) {
        event->accept();
        return true;
    }
    // Escape is dropped for the window and every control on it: it never closes the window.
    return event->type() == QEvent::KeyPress && key->key() == Qt::Key_Escape;
}

void CMixerDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnOK();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CMixerDlg::paintEvent(QPaintEvent* /*event*/)
{
    OnPaint();
}

void CMixerDlg::OnPaint()
{
    if (isMinimized())
        return;
    QPainter painter(this);
    m_layout->Paint(painter, m_bmpBackground, size());
}

void CMixerDlg::OnOK()
{
    if (!ConfirmLeaveMix())
        return;
    m_pRecovery->Remove();
    done(QDialog::Accepted);
}

void CMixerDlg::OnCancel()
{
    if (!ConfirmLeaveMix())
        return;
    m_pRecovery->Remove();
    done(QDialog::Rejected);
}

void CMixerDlg::accept()
{
    OnOK();
}

void CMixerDlg::reject()
{
    OnCancel();
}

void CMixerDlg::OnUserGuide()
{
    const QString folder = QString::fromStdString(GetInstallPath());
    const QString guide = folder + QLatin1Char('/') + QString::fromUtf8(kUserGuideFileName);
    if (!OpenDocument(guide))
        CMessageBox::Show(this, QString::fromUtf8(LoadString(IDS_GUIDE_NOT_OPENED))
                                    .arg(QDir::toNativeSeparators(guide)));
}

// ---- Settings and Start ----

void CMixerDlg::ShowSettings()
{
    for (const SliderSetting& row : kSliders) {
        const int value = row.value(m_settings);
        SetSlider(Item<QAbstractSlider>(row.sliderId), row.setting.low, row.setting.high, value);
        Item<QLabel>(row.readoutId)->setText(QString::asprintf(row.format, value));
    }
    Item<QCheckBox>(IDC_MEDIUM_TONE)->setChecked(m_settings.sound.mediumTone);
    Item<QCheckBox>(IDC_HIGH_TONE)->setChecked(m_settings.sound.highTone);
    Item<QComboBox>(IDC_TONE_FORM)->setCurrentIndex(static_cast<int>(m_settings.sound.form));
    Item<QComboBox>(IDC_NOISE)->setCurrentIndex(static_cast<int>(m_settings.sound.noise));
    ShowLoudness();
    Item<QWidget>(IDC_NOISE_LEVEL)->setEnabled(m_settings.sound.noise != NoiseColor::Off);
    m_graph->SetPulse(m_settings.sound.form == ToneForm::Isochronic);
    const bool graph = m_settings.beatMode == BeatMode::Graph;
    Item<QRadioButton>(graph ? IDC_GRAPH_MODE : IDC_SLIDER_MODE)->setChecked(true);
}

void CMixerDlg::OnHScroll(QAbstractSlider* slider)
{
    const SliderSetting* row = SliderOf(slider->objectName().toInt());
    if (row == nullptr)
        return;
    const int position = slider->value();
    row->value(m_settings) = position;
    Item<QLabel>(row->readoutId)->setText(QString::asprintf(row->format, position));
    if (row->sliderId == IDC_FLAT_BEAT)
        m_graph->SetFlatLevel(FlatBeatLevel(position));
    else if (row->sliderId == IDC_FADE)
        UpdateLength(); // the total length depends on the fade
}

void CMixerDlg::OnMediumTone()
{
    m_settings.sound.mediumTone = Item<QCheckBox>(IDC_MEDIUM_TONE)->isChecked();
}

void CMixerDlg::OnHighTone()
{
    m_settings.sound.highTone = Item<QCheckBox>(IDC_HIGH_TONE)->isChecked();
}

void CMixerDlg::OnGraphMode()
{
    // The curve stays as it is: after Slider mode the user edits the flat line.
    m_settings.beatMode = BeatMode::Graph;
    m_graph->setEnabled(true);
    m_comboPreset->setEnabled(true);
    GetDlgItem(IDC_FLAT_BEAT)->hide();
}

void CMixerDlg::OnSliderMode()
{
    m_settings.beatMode = BeatMode::Slider;
    m_graph->setEnabled(false);
    m_comboPreset->setEnabled(false); // the curve is the slider's flat line
    GetDlgItem(IDC_FLAT_BEAT)->show();
    m_graph->SetFlatLevel(FlatBeatLevel(m_settings.flatBeatHz));
    ShowSettings();
}

void CMixerDlg::RestoreDefaults()
{
    // The output's quality, title and true-peak ceiling are not shown in the window: they
    // stay with the mix.
    MixSettings defaults;
    defaults.quality = m_settings.quality;
    defaults.title = m_settings.title;
    defaults.truePeakDbtp = m_settings.truePeakDbtp;
    m_settings = defaults;
    ShowSettings();
    OnGraphMode();
    // One step of the curve's history, so that Ctrl+Z brings back the curve it replaces.
    m_graph->ReplaceCurve(PresetCurvePoints(DefaultCurvePreset()));
    UpdateLength();
}

void CMixerDlg::OnNewMix()
{
    if (!ConfirmLeaveMix())
        return;
    RestoreDefaults();
    m_settings = MixSettings();
    OnClearPlaylist();
    m_outputPath.clear();
    Item<QLabel>(IDC_OUTPUT_NAME)->clear();
    // A new mix has no file yet.
    m_mixPath.clear();
    m_savedMix = CurrentMix();
    ShowTitle();
}

void CMixerDlg::OnChooseOutput()
{
    const CFileDialog::OutputChoice choice = CFileDialog::ChooseOutput(this);
    const QString& chosen = choice.chosen;
    const QString& path = choice.path;
    if (chosen.isEmpty())
        return;
    // The dialog asked only about the name it returned: a file under the longer name is
    // replaced only when the user says so.
    if (path != chosen && QFileInfo::exists(path) &&
        CMessageBox::Show(
            this,
            QString::fromUtf8(LoadString(IDS_CONFIRM_REPLACE)).arg(QDir::toNativeSeparators(path)),
            MessageKind::Question) != MessageAnswer::Yes)
        return;
    // The name as the dialog gave it, before the extension rule.
    const QString fileName = QFileInfo(chosen).fileName();
    const std::string output = QFile::encodeName(path).toStdString();
    // A quality is a number in its own format's scale: another format starts at its default.
    if (OutputFormat::ForName(output) != OutputFormat::ForName(m_outputPath))
        m_settings.quality.reset();
    m_outputPath = output;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    Item<QLabel>(IDC_OUTPUT_NAME)->setText(dot < 0 ? fileName : fileName.left(dot));
    UpdateRequiredSpace(TotalMixFrames(m_entries, m_settings.fadeSeconds));
}

void CMixerDlg::OnStartMix()
{
    // The mix's own file (a mix file may name itself as its output), named as such before
    // its name is found to be no output format's.
    if (OutputIsMixFile(m_outputPath, m_mixPath)) {
        CMessageBox::ShowString(this, IDS_OUTPUT_IS_MIX_FILE);
        return;
    }
    if (const std::optional<StringId> refusal = CheckStart(m_outputPath, m_entries, m_settings)) {
        CMessageBox::ShowString(this, *refusal);
        return;
    }
    m_pPreview->Stop();
    m_graph->PauseEnvelope();
    CMixingDlg mixing(this, MakeMixParams(m_outputPath, m_entries, m_settings, m_curve, m_mixPath));
    mixing.DoModal();
    m_graph->ResumeEnvelope();
}

void CMixerDlg::OnPresetChosen(int index)
{
    const std::vector<CurvePreset>& presets = CurvePresets();
    if (index < 0 || static_cast<size_t>(index) >= presets.size())
        return;
    m_graph->ReplaceCurve(PresetCurvePoints(presets[static_cast<size_t>(index)]));
    ShowPreset();
}

void CMixerDlg::ShowPreset()
{
    const CurvePreset* preset = MatchingPreset(m_curve);
    m_comboPreset->setCurrentIndex(preset ? static_cast<int>(preset - CurvePresets().data()) : -1);
}

// ---- Playlist ----

void CMixerDlg::OnAddFiles()
{
    QStringList paths = CFileDialog::GetOpenFileNames(this);
    SortNaturally(paths);
    AddFiles(paths, AfterRefused::Stop);
}

void CMixerDlg::AddFiles(const QStringList& paths, AfterRefused after)
{
    if (paths.isEmpty())
        return;
    std::vector<std::string> files;
    for (const QString& path : paths)
        files.push_back(QFile::encodeName(path).toStdString());
    const QString label =
        paths.size() == 1 ? QString::fromUtf8(LoadString(IDS_COUNTING_LENGTH)) +
                                QFileInfo(paths.front()).fileName()
                          : QString::fromUtf8(LoadString(IDS_COUNTING_LENGTHS)).arg(paths.size());
    std::optional<FilesRead> read = ReadFiles(files, label);
    if (!read)
        return; // the user stopped it: the add ends without a message

    std::vector<PlaylistEntry> added;
    QStringList refusals;
    for (size_t i = 0; i < files.size(); ++i) {
        if (read->failures[i].error == SourceError::None) {
            added.push_back(read->entries[i]);
            continue;
        }
        refusals << QString::fromStdString(
            RefusedFileMessage(paths[static_cast<qsizetype>(i)].toStdString(), read->failures[i]));
        if (after == AfterRefused::Stop)
            break;
    }
    if (!added.empty()) {
        m_entries.insert(m_entries.end(), added.begin(), added.end());
        read->formats.resize(added.size()); // past a refused file that ends the add
        m_listPlaylist->AppendEntries(added, read->formats);
        m_listPlaylist->SelectRows({static_cast<int>(m_entries.size()) - 1});
        UpdateLength();
    }
    for (const QString& refusal : refusals)
        CMessageBox::Show(this, refusal);
}

std::optional<CMixerDlg::FilesRead> CMixerDlg::ReadFiles(const std::vector<std::string>& files,
                                                         const QString& label)
{
    FilesRead read;
    LengthProgress progress(this, label);
    const bool finished = progress.Run([&](const CountProgress& goOn) {
        read.failures = ReadEntries(files, read.entries, goOn);
        const auto cancelled = [](const SourceFailure& failure) {
            return failure.error == SourceError::Cancelled;
        };
        if (std::any_of(read.failures.begin(), read.failures.end(), cancelled))
            return; // the formats would be read for nothing
        std::vector<std::string> taken;
        for (size_t i = 0; i < files.size(); ++i)
            if (read.failures[i].error == SourceError::None)
                taken.push_back(files[i]);
        read.formats = PlaylistTable::ReadFormats(taken);
    });
    if (!finished)
        return std::nullopt;
    return read;
}

void CMixerDlg::OpenFiles(const QStringList& paths)
{
    const auto mix = std::find_if(paths.begin(), paths.end(), IsMixFile);
    if (mix != paths.end())
        OpenMix(*mix);
    QStringList music = paths;
    if (mix != paths.end())
        music.removeAt(mix - paths.begin());
    AddFiles(music, AfterRefused::GoOn);
}

int CMixerDlg::SelectedEntry() const
{
    const std::vector<int> selected = m_listPlaylist->SelectedRows();
    return selected.empty() ? -1 : selected.front();
}

void CMixerDlg::OnDeleteEntry()
{
    const std::vector<int> rows = m_listPlaylist->SelectedRows();
    if (rows.empty() || m_entries.empty())
        return;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        if (*row < static_cast<int>(m_entries.size()))
            m_entries.erase(m_entries.begin() + *row);
    // The entry before the first one deleted is selected, or the first.
    ShowEntries(m_entries.empty() ? std::vector<int>{}
                                  : std::vector<int>{rows.front() > 0 ? rows.front() - 1 : 0});
    UpdateLength();
}

void CMixerDlg::DeleteEntry(int i)
{
    if (i < 0 || static_cast<size_t>(i) >= m_entries.size())
        return;
    m_entries.erase(m_entries.begin() + i);
    ShowEntries({});
}

void CMixerDlg::OnClearPlaylist()
{
    m_entries.clear();
    ShowEntries({});
    UpdateLength();
}

void CMixerDlg::OnMoveUp()
{
    MoveSelection(true);
}

void CMixerDlg::OnMoveDown()
{
    MoveSelection(false);
}

void CMixerDlg::MoveSelection(bool up)
{
    std::vector<int> rows = m_listPlaylist->SelectedRows();
    const int count = static_cast<int>(m_entries.size());
    if (rows.empty() || rows.back() >= count || (up ? rows.front() == 0 : rows.back() == count - 1))
        return;
    if (!up)
        std::reverse(rows.begin(), rows.end());
    // Nearest the end first: each swaps with the entry beyond it, which is never selected
    // once the ones nearer the end have moved.
    for (int& row : rows) {
        const int to = up ? row - 1 : row + 1;
        std::swap(m_entries[static_cast<size_t>(row)], m_entries[static_cast<size_t>(to)]);
        row = to;
    }
    std::sort(rows.begin(), rows.end());
    ShowEntries(rows);
    UpdateLength();
}

void CMixerDlg::MoveEntries(const std::vector<int>& rows, int before)
{
    const int count = static_cast<int>(m_entries.size());
    std::vector<PlaylistEntry> moved;
    std::vector<PlaylistEntry> rest;
    int insertAt = std::clamp(before, 0, count);
    for (int row = 0; row < count; ++row) {
        const bool chosen = std::binary_search(rows.begin(), rows.end(), row);
        (chosen ? moved : rest).push_back(m_entries[static_cast<size_t>(row)]);
        if (chosen && row < before)
            --insertAt;
    }
    if (moved.empty())
        return;
    rest.insert(rest.begin() + insertAt, moved.begin(), moved.end());
    m_entries = std::move(rest);
    std::vector<int> selected;
    for (int k = 0; k < static_cast<int>(moved.size()); ++k)
        selected.push_back(insertAt + k);
    ShowEntries(selected);
    UpdateLength();
}

void CMixerDlg::ShowEntries(const std::vector<int>& selected)
{
    m_listPlaylist->SetEntries(m_entries);
    m_listPlaylist->SelectRows(selected);
}

void CMixerDlg::UpdateLength()
{
    // The run's own rule: only joints that can cross-fade shorten the mix, so Start hands
    // the run exactly the total it will produce.
    const int totalSeconds = GetTotalSeconds();
    Item<QLabel>(IDC_LENGTH)->setText(QString::fromStdString(FormatHMS(totalSeconds)));
    // The curve is drawn over the music the entries and the fade make.
    m_graph->SetMusic(m_entries, m_settings.fadeSeconds);
    UpdateRequiredSpace(TotalMixFrames(m_entries, m_settings.fadeSeconds));
    UpdateFreeSpace();
    ShowSettings();
}

void CMixerDlg::UpdateRequiredSpace(uint64_t totalFrames)
{
    const uint64_t bytes = OutputFileBytes(totalFrames, m_outputPath, m_settings.quality);
    Item<QLabel>(IDC_REQUIRED_SPACE)->setText(SpaceText(bytes / 1048576u));
}

void CMixerDlg::UpdateFreeSpace()
{
    Item<QLabel>(IDC_FREE_SPACE)->setText(SpaceText(GetFreeDiskMB()));
}

// ---- Mix files ----

MixDocument CMixerDlg::CurrentMix() const
{
    MixDocument mix;
    for (const PlaylistEntry& entry : m_entries)
        mix.playlist.push_back(entry.path);
    mix.output = m_outputPath;
    mix.settings = m_settings;
    if (m_settings.beatMode == BeatMode::Graph)
        mix.curve = CurvePointsOf(m_curve);
    return mix;
}

void CMixerDlg::ShowTitle()
{
    QString title = QString::fromUtf8(FindDialogTemplate(kDialogMain)->caption);
    if (!m_mixPath.empty())
        title += QStringLiteral(" - ") + QFileInfo(QFile::decodeName(m_mixPath.c_str())).fileName();
    setWindowTitle(title);
}

bool CMixerDlg::ConfirmLeaveMix()
{
    if (CurrentMix() == m_savedMix)
        return true;
    switch (CMessageBox::ShowString(this, IDS_SAVE_CHANGES, MessageKind::UnsavedChanges)) {
    case MessageAnswer::Save:
    case MessageAnswer::Yes:
        return OnSaveMix();
    case MessageAnswer::Cancel:
        return false;
    default:
        m_pRecovery->Remove(); // discarded
        return true;
    }
}

void CMixerDlg::OnOpenMix()
{
    if (!ConfirmLeaveMix())
        return;
    const QString path = CFileDialog::GetOpenMixName(this);
    if (!path.isEmpty())
        OpenMix(path);
}

bool CMixerDlg::OpenMix(const QString& path)
{
    const std::string file = QFile::encodeName(path).toStdString();
    MixDocument mix;
    std::string error;
    if (!ReadMixFile(file, mix, error)) {
        CMessageBox::Show(this, QString::fromUtf8(LoadString(IDS_CANNOT_OPEN_MIX)) +
                                    QFile::decodeName(error.c_str()));
        return false;
    }
    return ShowMix(mix, file, mix);
}

bool CMixerDlg::ShowMix(const MixDocument& mix, const std::string& mixPath,
                        const MixDocument& saved)
{
    // Read as a batch of added files is; nothing of the window changes until it is all read.
    const QString name = mixPath.empty() ? QString::fromUtf8(LoadString(IDS_RECOVER_NEW_MIX))
                                         : QFileInfo(QFile::decodeName(mixPath.c_str())).fileName();
    const std::optional<FilesRead> read =
        ReadFiles(mix.playlist, QString::fromUtf8(LoadString(IDS_OPENING_MIX)).arg(name));
    if (!read)
        return false;
    std::vector<PlaylistEntry> entries;
    QStringList missing;
    for (size_t i = 0; i < mix.playlist.size(); ++i) {
        if (read->failures[i].error == SourceError::None)
            entries.push_back(read->entries[i]);
        else
            missing << QFile::decodeName(mix.playlist[i].c_str());
    }

    m_mixPath = mixPath;
    m_savedMix = saved;
    m_settings = mix.settings;
    BuildMixCurve(mix, m_curve);
    // A shown mix starts its own curve history; the chooser names its preset, if any.
    m_graph->ClearHistory();
    ShowPreset();
    m_entries = entries;
    m_listPlaylist->SetEntries(m_entries, read->formats);
    m_outputPath = mix.output;
    Item<QLabel>(IDC_OUTPUT_NAME)
        ->setText(QFileInfo(QFile::decodeName(m_outputPath.c_str())).completeBaseName());
    const bool graph = m_settings.beatMode == BeatMode::Graph;
    m_graph->setEnabled(graph);
    GetDlgItem(IDC_FLAT_BEAT)->setVisible(!graph);
    m_graph->update();
    UpdateLength();

    ShowTitle();
    if (!missing.isEmpty())
        CMessageBox::Show(this, QString::fromUtf8(LoadString(IDS_MISSING_ENTRIES)) +
                                    missing.join(QLatin1Char('\n')));
    return true;
}

void CMixerDlg::OfferRecovery()
{
    m_pRecovery->Offer(this,
                       [this](const MixDocument& mix, const std::string& mixFile,
                              const MixDocument& saved) { return ShowMix(mix, mixFile, saved); });
}

bool CMixerDlg::OnSaveMix()
{
    return m_mixPath.empty() ? OnSaveMixAs() : SaveMixTo(m_mixPath);
}

bool CMixerDlg::OnSaveMixAs()
{
    const QString path = CFileDialog::GetSaveMixName(this);
    return !path.isEmpty() && SaveMixTo(QFile::encodeName(path).toStdString());
}

bool CMixerDlg::SaveMixTo(const std::string& path)
{
    const MixDocument mix = CurrentMix();
    std::string error;
    if (!WriteMixFile(path, mix, error)) {
        CMessageBox::Show(this, QString::fromUtf8(LoadString(IDS_CANNOT_SAVE_MIX)) +
                                    QFile::decodeName(error.c_str()));
        return false;
    }
    // The file keeps the beat in Hz: from now on the window plays the curve as the file
    // gives it back, so the window and the file render alike to the last bit.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    MixDocument saved;
    if (MixFromJson(MixToJson(mix, folder), folder, saved, error) && saved.curve != mix.curve) {
        BuildCurveFromPoints(saved.curve, m_curve);
        m_graph->update();
    }
    m_mixPath = path;
    m_savedMix = CurrentMix();
    m_pRecovery->Remove();
    ShowTitle();
    return true;
}

void CMixerDlg::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMixerDlg::dropEvent(QDropEvent* event)
{
    const QStringList paths = DroppedFiles(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    // One mix file opens; audio files join the playlist as Add takes them.
    if (paths.size() == 1 && IsMixFile(paths.front())) {
        if (ConfirmLeaveMix())
            OpenMix(paths.front());
        return;
    }
    QStringList audio = paths;
    SortNaturally(audio);
    AddFiles(audio, AfterRefused::Stop);
}
