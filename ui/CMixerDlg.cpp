#include "ui/CMixerDlg.h"

#include "audio/CuePoint.h"
#include "audio/OutputFormat.h"
#include "engine/import/ScheduleFile.h"
#include "engine/measure/MixVerify.h"
#include "engine/model/CurvePresets.h"
#include "engine/model/MixSettings.h"
#include "engine/text/StringTable.h"
#include "platform/InstallPath.h"
#include "platform/SystemServices.h"
#include "res/DialogTemplate.h"
#include "res/Resources.h"
#include "ui/CFileDialog.h"
#include "ui/CMessageBox.h"
#include "ui/CMixingDlg.h"
#include "ui/CarrierPanel.h"
#include "ui/CommandPanel.h"
#include "ui/CurvePanel.h"
#include "ui/FocusMarkStyle.h"
#include "ui/MixRecovery.h"
#include "ui/NaturalOrder.h"
#include "ui/OpenDocument.h"
#include "ui/OutputPanel.h"
#include "ui/PlaylistPanel.h"
#include "ui/PlaylistTable.h"
#include "ui/PreviewControl.h"
#include "ui/TemplateControls.h"
#include "ui/TextFields.h"
#include "ui/graph/CGraphDlg.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <utility>

namespace {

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

// A mix file, or another program's schedule that opens as a mix.
bool IsMixFile(const QString& path)
{
    const std::string file = QFile::encodeName(path).toStdString();
    return IsMixFileName(file) || IsScheduleFileName(file);
}

// The main window as assistive technology sees it: an application's window, not a dialog.
QAccessibleInterface* MainWindowAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("CMixerDlg") && object != nullptr && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

CMixerDlg::CMixerDlg(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    const DialogTemplate* layout = FindDialogTemplate(kDialogMain);
    setWindowTitle(QString::fromUtf8(layout->caption));
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(MainWindowAccessible);
        return true;
    }();
    (void)accessibleInstalled;
    setFont(DialogFont());
    // The layout's size is the least; the window grows from it.
    m_layout.emplace(layout->PixelSize());
    setMinimumSize(layout->PixelSize());
    resize(layout->PixelSize());
    CreateTemplateControls(*this, *layout);
    FitTextFields(*this);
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
    // The program's one window runs as a normal window, not a modal dialog (which is what a
    // screen reader would call it): shown, and waited for until it is done.
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    show();
    loop.exec(QEventLoop::DialogExec);
    return result();
}

QWidget* CMixerDlg::GetDlgItem(int id) const
{
    return TemplateControl<QWidget>(*this, id);
}

int CMixerDlg::GetTotalSeconds() const
{
    const uint64_t seconds = MixFramesWithTail(Entries(), m_settings) / kOutputRate;
    return static_cast<int>(std::min<uint64_t>(seconds, INT_MAX));
}

QString CMixerDlg::GetOutputPath() const
{
    return QFile::decodeName(QByteArray::fromStdString(m_outputPath));
}

const std::vector<PlaylistEntry>& CMixerDlg::Entries() const
{
    return m_pPlaylist->Entries();
}

bool CMixerDlg::OnInitDialog()
{
    setWindowIcon(res::LoadAppIcon());
    m_outputPath.clear();

    m_pCommands = new CommandPanel(*this);
    connect(m_pCommands, &CommandPanel::Command, this, &CMixerDlg::OnCommand);
    m_pPlaylist = new PlaylistPanel(*this);
    connect(m_pPlaylist, &PlaylistPanel::Changed, this, &CMixerDlg::UpdateLength);
    m_pOutput = new OutputPanel(*this);
    connect(m_pOutput, &OutputPanel::Command, this, &CMixerDlg::OnCommand);
    connect(m_pOutput, &OutputPanel::FadeMoved, this, &CMixerDlg::OnFade);
    connect(m_pOutput, &OutputPanel::LoudnessChosen, this,
            [this](std::optional<double> lufs) { m_settings.loudnessLufs = lufs; });
    connect(m_pOutput, &OutputPanel::VerifyToggled, this,
            [this](bool verify) { m_bVerify = verify; });
    m_pCurvePanel = new CurvePanel(
        *this, m_curve, m_lanes, [this] { return m_settings.sound; },
        [this] {
            return PreviewMix{MakeMixParams(m_outputPath, Entries(), m_settings, m_curve,
                                            std::string(), &m_lanes),
                              CurvePointsOf(m_curve), m_lanes.Points()};
        });
    connect(m_pCurvePanel, &CurvePanel::ModeChosen, this, &CMixerDlg::OnBeatMode);
    connect(m_pCurvePanel, &CurvePanel::FlatBeatMoved, this, &CMixerDlg::OnFlatBeat);
    // The preview plays from the moment last clicked over the music.
    connect(m_pCurvePanel->Graph(), &CGraphDlg::MomentClicked, this, [this](double share) {
        const auto frames = static_cast<double>(MixFramesWithTail(Entries(), m_settings));
        SetPreviewStart(static_cast<uint32_t>(share * frames));
    });
    m_pCarrier = new CarrierPanel(*this);
    connect(m_pCarrier, &CarrierPanel::Changed, this, &CMixerDlg::OnSound);

    RestoreDefaults();
    m_pCurvePanel->Graph()->ClearHistory(); // the window opens with nothing to undo

    OnCtlColor(this);
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        OnCtlColor(control);

    m_bmpBackground = res::LoadBitmap(res::kBitmapBackground);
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
    const QWidget* table = m_pPlaylist->Table();
    const QWidget* graph = m_pCurvePanel->Graph();
    for (const auto& [control, base] : m_baseRects)
        if (control)
            control->setGeometry(
                m_layout->Place(base, control == table || control == graph, size()));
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
    if (!geometry.isEmpty() && restoreGeometry(geometry))
        return;
    // The first time: a comfortable size for the screen, in its middle.
    const QScreen* shown = screen();
    if (shown == nullptr)
        return;
    const QRect available = shown->availableGeometry();
    const QSize first = WindowLayout::FirstSize(available.size(), m_layout->Base());
    resize(first);
    move(available.center() - QPoint(first.width() / 2, first.height() / 2));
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
    QWidget* previous = nullptr;
    for (const std::vector<QWidget*>& panel :
         {m_pCommands->SetUpKeyboard(), m_pPlaylist->SetUpKeyboard(), m_pOutput->SetUpKeyboard(),
          m_pCurvePanel->SetUpKeyboard(), m_pCarrier->SetUpKeyboard()})
        for (QWidget* control : panel) {
            if (previous != nullptr)
                setTabOrder(previous, control);
            previous = control;
        }
    // The window opens with the playlist in hand, as it always has.
    m_pPlaylist->Table()->setFocus();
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

PreviewControl* CMixerDlg::GetPreview() const
{
    return m_pCurvePanel->Preview();
}

void CMixerDlg::SetPreviewStart(uint32_t frame)
{
    m_pCurvePanel->Preview()->SetStart(frame);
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
        MarkFocus(*combo);
    } else if (control->metaObject() == &QPushButton::staticMetaObject) {
        MarkFocus(*control); // a plain button on the skin (the fades'), in the skin's look
        return;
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
    // Enter never ends the program: a key pressed by habit must not close the mix. On the
    // playlist it plays the current entry from its start.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        PlaylistTable* table = m_pPlaylist->Table();
        const int row = table->currentRow();
        if (table->hasFocus() && row >= 0 && row < static_cast<int>(Entries().size())) {
            const std::vector<CuePoint> cues = EntryCues(Entries(), m_settings.fadeSeconds);
            GetPreview()->Stop();
            SetPreviewStart(static_cast<uint32_t>(cues[static_cast<size_t>(row)].frame));
            GetPreview()->Play();
        }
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
    m_pOutput->ShowFade(m_settings.fadeSeconds);
    m_pOutput->ShowLoudness(m_settings.loudnessLufs);
    m_pCurvePanel->ShowFlatBeat(m_settings.flatBeatHz);
    m_pCurvePanel->ShowMode(m_settings.beatMode);
    m_pCarrier->Show(m_settings.sound);
    m_pCurvePanel->Graph()->SetPulse(m_settings.sound.form == ToneForm::Isochronic);
}

void CMixerDlg::OnSound(const ToneSound& sound)
{
    m_settings.sound = sound;
    m_pCurvePanel->Graph()->SetPulse(sound.form == ToneForm::Isochronic);
}

void CMixerDlg::OnFade(int seconds)
{
    m_settings.fadeSeconds = seconds;
    UpdateLength(); // the total length depends on the fade
}

void CMixerDlg::OnFlatBeat(int hertz)
{
    m_settings.flatBeatHz = hertz;
    m_pCurvePanel->Graph()->SetFlatLevel(FlatBeatLevel(hertz));
}

void CMixerDlg::OnBeatMode(BeatMode mode)
{
    m_settings.beatMode = mode;
    m_pCurvePanel->ShowMode(mode);
    // Graph mode keeps the curve as it is: after Slider mode the user edits the flat line.
    if (mode == BeatMode::Slider) {
        m_pCurvePanel->Graph()->SetFlatLevel(FlatBeatLevel(m_settings.flatBeatHz));
        ShowSettings();
    }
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
    OnBeatMode(BeatMode::Graph);
    // One step of the curve's history, so that Ctrl+Z brings back the curve it replaces.
    m_pCurvePanel->Graph()->ReplaceCurve(PresetCurvePoints(DefaultCurvePreset()));
    UpdateLength();
}

void CMixerDlg::OnNewMix()
{
    if (!ConfirmLeaveMix())
        return;
    RestoreDefaults();
    m_settings = MixSettings();
    m_lanes.SetAll(LanePoints());
    m_pCurvePanel->ShowLanes();
    m_pPlaylist->OnClearPlaylist();
    m_outputPath.clear();
    m_pOutput->ShowOutput(QString());
    VerifyAsFormatDoes();
    // A new mix has no file yet.
    m_mixPath.clear();
    m_importedName.clear();
    m_savedMix = CurrentMix();
    ShowTitle();
}

void CMixerDlg::OnChooseOutput()
{
    // The output is named after the mix file, as long as the user gives it no other name.
    const QString mixName =
        m_mixPath.empty() ? QString::fromUtf8(LoadString(IDS_OUTPUT_NAME))
                          : QFileInfo(QFile::decodeName(m_mixPath.c_str())).completeBaseName();
    const CFileDialog::OutputChoice choice =
        CFileDialog::ChooseOutput(this, GetOutputPath(), mixName);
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
    const std::string output = QFile::encodeName(path).toStdString();
    // A quality is a number in its own format's scale: another format starts at its default;
    // so does the check after a mix.
    const bool otherFormat = OutputFormat::ForName(output) != OutputFormat::ForName(m_outputPath);
    if (otherFormat)
        m_settings.quality.reset();
    m_outputPath = output;
    m_pOutput->ShowOutput(path);
    if (otherFormat)
        VerifyAsFormatDoes();
    UpdateRequiredSpace();
}

void CMixerDlg::VerifyAsFormatDoes()
{
    m_bVerify = VerifiedByDefault(m_outputPath);
    m_pOutput->ShowVerify(m_bVerify);
}

void CMixerDlg::OnStartMix()
{
    // The mix's own file (a mix file may name itself as its output), named as such before
    // its name is found to be no output format's.
    if (OutputIsMixFile(m_outputPath, m_mixPath)) {
        CMessageBox::ShowString(this, IDS_OUTPUT_IS_MIX_FILE);
        return;
    }
    std::optional<StringId> refusal = CheckStart(m_outputPath, Entries(), m_settings);
    if (refusal == IDS_SELECT_OUTPUT) {
        // No output named yet: the save dialog asks for it at once, and the mix starts once
        // it is chosen.
        OnChooseOutput();
        if (m_outputPath.empty())
            return;
        refusal = CheckStart(m_outputPath, Entries(), m_settings);
    }
    if (refusal) {
        CMessageBox::ShowString(this, *refusal);
        return;
    }
    GetPreview()->Stop();
    m_pCurvePanel->Graph()->PauseEnvelope();
    CMixingDlg mixing(
        this, MakeMixParams(m_outputPath, Entries(), m_settings, m_curve, m_mixPath, &m_lanes),
        m_bVerify ? std::optional<MixDocument>(CurrentMix()) : std::nullopt);
    mixing.DoModal();
    // The keys go back to this window, whichever message came last.
    activateWindow();
    m_pCurvePanel->Graph()->ResumeEnvelope();
}

void CMixerDlg::OpenFiles(const QStringList& paths)
{
    const auto mix = std::find_if(paths.begin(), paths.end(), IsMixFile);
    if (mix != paths.end())
        OpenMix(*mix);
    QStringList music = paths;
    if (mix != paths.end())
        music.removeAt(mix - paths.begin());
    m_pPlaylist->AddFiles(music, PlaylistPanel::AfterRefused::GoOn);
}

void CMixerDlg::UpdateLength()
{
    // The run's own rule: only joints that can cross-fade shorten the mix, so Start hands
    // the run exactly the total it will produce.
    m_pOutput->ShowLength(GetTotalSeconds());
    // The curve is drawn over the music the entries and the fade make.
    m_pCurvePanel->Graph()->SetMusic(Entries(), m_settings.fadeSeconds);
    m_pCurvePanel->ShowMusic();
    UpdateRequiredSpace();
    m_pOutput->ShowFreeSpace();
    ShowSettings();
}

void CMixerDlg::UpdateRequiredSpace()
{
    m_pOutput->ShowRequiredSpace(OutputFileBytes(MixFramesWithTail(Entries(), m_settings),
                                                 m_outputPath, m_settings.quality));
}

// ---- Mix files ----

MixDocument CMixerDlg::CurrentMix() const
{
    MixDocument mix;
    for (const PlaylistEntry& entry : Entries())
        mix.playlist.push_back(entry.path);
    mix.output = m_outputPath;
    mix.settings = m_settings;
    if (m_settings.beatMode == BeatMode::Graph)
        mix.curve = CurvePointsOf(m_curve);
    mix.lanes = m_lanes.Points();
    return mix;
}

void CMixerDlg::ShowTitle()
{
    QString title = QString::fromUtf8(FindDialogTemplate(kDialogMain)->caption);
    if (!m_mixPath.empty())
        title += QStringLiteral(" - ") + QFileInfo(QFile::decodeName(m_mixPath.c_str())).fileName();
    else if (!m_importedName.isEmpty())
        title += QStringLiteral(" - ") + m_importedName;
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
    if (IsScheduleFileName(file))
        return OpenSchedule(file);
    MixDocument mix;
    std::string error;
    if (!ReadMixFile(file, mix, error)) {
        CMessageBox::Show(this, QString::fromUtf8(LoadString(IDS_CANNOT_OPEN_MIX)) +
                                    QFile::decodeName(error.c_str()));
        return false;
    }
    return ShowMix(mix, file, mix);
}

bool CMixerDlg::OpenSchedule(const std::string& file)
{
    ImportedSchedule schedule;
    std::string error;
    if (!ImportScheduleFile(file, schedule, error)) {
        CMessageBox::Show(this, QString::fromUtf8(LoadString(IDS_CANNOT_OPEN_MIX)) +
                                    QFile::decodeName(error.c_str()));
        return false;
    }
    // The schedule is laid over its music's length, counted as the playlist counts it.
    const QString name = QFileInfo(QFile::decodeName(file.c_str())).fileName();
    const std::optional<PlaylistPanel::FilesRead> read = m_pPlaylist->ReadFiles(
        schedule.music, QString::fromUtf8(LoadString(IDS_OPENING_MIX)).arg(name));
    if (!read)
        return false;
    std::vector<PlaylistEntry> music;
    for (size_t i = 0; i < schedule.music.size(); ++i)
        if (read->failures[i].error == SourceError::None)
            music.push_back(read->entries[i]);
    const MixDocument mix =
        LayOutSchedule(schedule, TotalMixFrames(music, schedule.settings.fadeSeconds));
    // Unsaved: the window asks before the mix is left.
    if (!ShowMix(mix, std::string(), MixDocument()))
        return false;
    m_importedName = name;
    ShowTitle();
    CMessageBox::Show(this, QFile::decodeName(schedule.account.Text(file).c_str()));
    return true;
}

bool CMixerDlg::ShowMix(const MixDocument& mix, const std::string& mixPath,
                        const MixDocument& saved)
{
    // Read as a batch of added files is; nothing of the window changes until it is all read.
    const QString name = mixPath.empty() ? QString::fromUtf8(LoadString(IDS_RECOVER_NEW_MIX))
                                         : QFileInfo(QFile::decodeName(mixPath.c_str())).fileName();
    const std::optional<PlaylistPanel::FilesRead> read = m_pPlaylist->ReadFiles(
        mix.playlist, QString::fromUtf8(LoadString(IDS_OPENING_MIX)).arg(name));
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
    m_importedName.clear();
    m_savedMix = saved;
    m_settings = mix.settings;
    BuildMixCurve(mix, m_curve);
    m_lanes.SetAll(mix.lanes);
    m_pCurvePanel->ShowLanes();
    // A shown mix starts its own curve history; the chooser names its preset, if any.
    m_pCurvePanel->Graph()->ClearHistory();
    m_pCurvePanel->ShowPreset();
    m_pPlaylist->SetEntries(entries, read->formats);
    m_outputPath = mix.output;
    m_pOutput->ShowOutput(QFile::decodeName(m_outputPath.c_str()));
    VerifyAsFormatDoes();
    UpdateLength(); // shows the settings, the beat mode with the controls it enables too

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
        m_pCurvePanel->Graph()->update();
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
    m_pPlaylist->AddFiles(audio, PlaylistPanel::AfterRefused::Stop);
}
