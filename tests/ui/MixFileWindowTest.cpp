#include "UiTestSupport.h"

#include "engine/model/CurvePresets.h"
#include "engine/model/MixFile.h"
#include "engine/model/MixUnits.h"
#include "engine/model/RecoveryFile.h"
#include "engine/text/StringTable.h"
#include "support/EncodeAudio.h"
#include "support/FileSizeLimit.h"
#include "ui/CMixerDlg.h"
#include "ui/FadeDialog.h"
#include "ui/MixRecovery.h"
#include "ui/PlaylistTable.h"
#include "ui/controls/CHoverButton.h"
#include "ui/graph/CGraphDlg.h"
#include "ui/graph/PointEditDialog.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>
#include <sys/stat.h>

using uitest::FileAnswers;
using uitest::MessageLog;

namespace {

QString Str(int id)
{
    return QString::fromUtf8(LoadString(id));
}

// The main window, with the open of a mix file in the tests' reach.
class MixerWithOpen : public CMixerDlg
{
public:
    using CMixerDlg::OpenMix;
};

// A main window with two entries (a 4-second stereo file, a 3-second mono file at 22050 Hz)
// and an output file chosen: a mix that is not saved yet.
class MixFileWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedDir = QDir::currentPath();
        first = Q(dir.Write("first.wav", fixture::BuildPatternWav(44100 * 4)));
        second = Q(dir.Write("second.wav", fixture::BuildPatternWav(22050 * 3, 22050)));
        output = Q(dir.Path("mix.wav"));
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        files.Push({first, second});
        Click(CMixerDlg::ID_ADD);
        files.Push({output});
        Click(CMixerDlg::ID_OUTPUT);
    }
    void TearDown() override { QDir::setCurrent(m_savedDir); }

    static QString Q(const std::string& path) { return QString::fromStdString(path); }
    void Click(int id) { QTest::mouseClick(dlg.GetDlgItem(id), Qt::LeftButton); }
    void Key(int id, Qt::Key key) { QTest::keyClick(dlg.GetDlgItem(id), key); }
    void Shortcut(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QTest::keyClick(&dlg, key, modifiers);
    }
    QString Text(int id) const { return qobject_cast<QLabel*>(dlg.GetDlgItem(id))->text(); }
    QStringList Entries() const
    {
        auto* list = qobject_cast<PlaylistTable*>(dlg.GetDlgItem(IDC_PLAYLIST));
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->EntryText(i);
        return texts;
    }
    void Drop(const QStringList& paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(300, 100), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&dlg, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(300, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dlg, &drop);
    }
    // A click on the curve editor adds a point there.
    void DrawPoint(double fx, double fy)
    {
        auto* graph = dlg.findChild<CGraphDlg*>();
        const CGraphDlg::Rect& plot = graph->Plot();
        const QPoint at(plot.left + static_cast<int>(fx * (plot.right - plot.left)),
                        plot.top + static_cast<int>(fy * (plot.bottom - plot.top)));
        QTest::mouseClick(graph, Qt::LeftButton, {}, at);
    }
    std::vector<CurvePoint> Curve() const { return CurvePointsOf(dlg.GetCurve()); }
    MixDocument FileMix(const std::string& path) const
    {
        MixDocument mix;
        std::string error;
        EXPECT_TRUE(ReadMixFile(path, mix, error)) << error;
        return mix;
    }

    fixture::TempDir dir;
    QString first;
    QString second;
    QString output;
    MessageLog messages{MessageAnswer::Cancel};
    FileAnswers files;
    MixerWithOpen dlg;

private:
    QString m_savedDir;
};

TEST_F(MixFileWindow, SavedMixRendersByTheRendererExactlyAsByTheWindow)
{
    Key(IDC_FADE, Qt::Key_Home);
    Key(IDC_FADE, Qt::Key_Right);
    Key(IDC_CARRIER, Qt::Key_End);
    QTest::mouseClick(dlg.GetDlgItem(IDC_HIGH_TONE), Qt::LeftButton, {},
                      QPoint(dlg.GetDlgItem(IDC_HIGH_TONE)->width() - 6, 6));
    Key(IDC_TONE_FORM, Qt::Key_End); // isochronic
    Key(IDC_NOISE, Qt::Key_End);     // brown
    Key(IDC_NOISE_LEVEL, Qt::Key_Home);
    Key(IDC_NOISE_LEVEL, Qt::Key_PageUp);
    Key(IDC_LOUDNESS, Qt::Key_End); // -23 LUFS: the mix is measured, then written
    QTest::qWait(20);               // the editor has painted its plot
    DrawPoint(0.37, 0.29);
    DrawPoint(0.61, 0.83);
    ASSERT_EQ(Curve().size(), 6u);

    files.Push({Q(dir.Path("evening"))});
    Shortcut(Qt::Key_S);
    const std::string path = dir.Path("evening.velmira");
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(dlg.windowTitle(), "Velmira Mixer - evening.velmira");
    EXPECT_EQ(files.requests.back().mode, CFileDialog::Mode::SaveMix);
    EXPECT_EQ(files.requests.back().filter, "Velmira mix (*.velmira)");
    const MixDocument saved = FileMix(path);
    EXPECT_EQ(saved.curve, Curve());
    EXPECT_EQ(saved.settings.sound.carrierHz, 200);
    EXPECT_TRUE(saved.settings.sound.highTone);
    EXPECT_EQ(saved.settings.sound.form, ToneForm::Isochronic);
    EXPECT_EQ(saved.settings.sound.noise, NoiseColor::Brown);
    EXPECT_EQ(saved.settings.loudnessLufs, -23.0);
    EXPECT_EQ(Text(IDC_NOISE_LEVEL_TEXT), QString::number(saved.settings.sound.noiseLevel) + "%");
    EXPECT_GT(saved.settings.sound.noiseLevel, 0);
    EXPECT_EQ(saved.playlist,
              (std::vector<std::string>{first.toStdString(), second.toStdString()}));

    Click(CMixerDlg::ID_START);
    ASSERT_EQ(messages.Texts(), std::vector<QString>({Str(IDS_MIX_COMPLETED)}));
    QProcess render;
    render.start(QStringLiteral(VELMIRA_RENDER), {"-q", "-o", Q(dir.Path("cli.wav")), Q(path)});
    ASSERT_TRUE(render.waitForFinished(60000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    EXPECT_TRUE(fixture::ReadBytes(output.toStdString()) ==
                fixture::ReadBytes(dir.Path("cli.wav")));

    // Opened in another window, the mix is the same mix.
    CMixerDlg other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    files.Push({Q(path)});
    QTest::keyClick(&other, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(CurvePointsOf(other.GetCurve()), Curve());
    EXPECT_EQ(other.GetTotalSeconds(), dlg.GetTotalSeconds());
    EXPECT_EQ(other.GetOutputPath(), output);
    EXPECT_EQ(qobject_cast<QComboBox*>(other.GetDlgItem(IDC_TONE_FORM))->currentIndex(),
              static_cast<int>(ToneForm::Isochronic));
    EXPECT_EQ(qobject_cast<QComboBox*>(other.GetDlgItem(IDC_NOISE))->currentText(), "Brown");
    EXPECT_EQ(qobject_cast<QComboBox*>(other.GetDlgItem(IDC_LOUDNESS))->currentText(),
              Str(IDS_LOUDNESS_BROADCAST));
    other.close();
    EXPECT_FALSE(other.isVisible()) << "an opened mix has no unsaved changes";
}

TEST_F(MixFileWindow, OpeningShowsTheFilesMixAndListsMissingEntriesOnce)
{
    MixDocument mix;
    mix.playlist = {second.toStdString(), dir.Path("gone.wav"), first.toStdString(),
                    dir.Path("also gone.wav")};
    mix.output = dir.Path("night.wav");
    mix.settings.fadeSeconds = 3;
    mix.settings.sound.dynamics = 70;
    mix.settings.sound.mediumTone = true;
    mix.settings.beatMode = BeatMode::Slider;
    mix.settings.flatBeatHz = 9;
    std::string error;
    const std::string path = dir.Path("night.velmira");
    ASSERT_TRUE(WriteMixFile(path, mix, error)) << error;
    messages.SetAnswer(MessageAnswer::Discard); // the window's own mix is not saved

    files.Push({Q(path)});
    Shortcut(Qt::Key_O);
    EXPECT_EQ(Entries(), QStringList({"[00:00:03]  second", "[00:00:04]  first"}));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::UnsavedChanges);
    EXPECT_EQ(messages.shown[1].text, Str(IDS_MISSING_ENTRIES) + Q(dir.Path("gone.wav")) + "\n" +
                                          Q(dir.Path("also gone.wav")));
    EXPECT_EQ(Text(IDC_FADE_TEXT), "3 seconds");
    EXPECT_EQ(Text(IDC_DYNAMICS_TEXT), "70%");
    EXPECT_EQ(Text(IDC_FLAT_BEAT_TEXT), "9 Hz");
    EXPECT_EQ(Text(IDC_OUTPUT_NAME), "night.wav");
    EXPECT_EQ(Text(IDC_LENGTH), "00:00:04");
    EXPECT_TRUE(qobject_cast<QCheckBox*>(dlg.GetDlgItem(IDC_MEDIUM_TONE))->isChecked());
    EXPECT_TRUE(qobject_cast<QRadioButton*>(dlg.GetDlgItem(IDC_SLIDER_MODE))->isChecked());
    EXPECT_TRUE(dlg.GetDlgItem(IDC_FLAT_BEAT)->isVisible());
    EXPECT_FALSE(dlg.findChild<CGraphDlg*>()->isEnabled());
    EXPECT_EQ(Curve(), (std::vector<CurvePoint>{{0.0, FlatBeatLevel(9)}, {1.0, FlatBeatLevel(9)}}));
    EXPECT_EQ(dlg.windowTitle(), "Velmira Mixer - night.velmira");

    // A file the program refuses changes nothing.
    const std::string bad = dir.Write("bad.velmira", {'{', '"', 'f'});
    messages.shown.clear();
    files.Push({Q(bad)});
    Shortcut(Qt::Key_O);
    ASSERT_EQ(messages.shown.size(), 2u); // the missing entries are unsaved changes
    EXPECT_EQ(messages.shown[1].text,
              Str(IDS_CANNOT_OPEN_MIX) + Q(bad) + ": the file ends too early (is it cut short?)");
    EXPECT_EQ(Entries(), QStringList({"[00:00:03]  second", "[00:00:04]  first"}));
    EXPECT_EQ(Text(IDC_FADE_TEXT), "3 seconds");
    EXPECT_EQ(dlg.windowTitle(), "Velmira Mixer - night.velmira");
}

// Cancel while an opened mix's playlist is read: the open did not happen. The window keeps its
// whole mix, its curve's history, its file and what that file holds (so its changes are still
// the unsaved ones), and says nothing.
TEST_F(MixFileWindow, CancellingTheReadingOfAnOpenedMixKeepsTheWindowsMix)
{
    const std::string evening = dir.Path("evening.velmira");
    Key(IDC_FADE, Qt::Key_Home);
    files.Push({Q(evening)});
    Shortcut(Qt::Key_S);
    ASSERT_EQ(dlg.windowTitle(), "Velmira Mixer - evening.velmira");
    const std::vector<CurvePoint> savedCurve = Curve();
    Key(IDC_FADE, Qt::Key_End);
    QTest::qWait(20); // the editor has painted its plot
    DrawPoint(0.4, 0.3);
    ASSERT_NE(Curve(), savedCurve);
    const std::string kept = dlg.GetRecovery()->Path();
    const auto keptMix = [&] {
        dlg.GetRecovery()->Check();
        MixDocument mix;
        RecoveryInfo info;
        std::string error;
        EXPECT_TRUE(ReadRecoveryFile(kept, mix, info, error)) << error;
        EXPECT_EQ(info.mixFile, evening);
        return mix;
    };
    const MixDocument before = keptMix();
    const QStringList entries = Entries();
    const std::vector<CurvePoint> curve = Curve();
    const QString fade = Text(IDC_FADE_TEXT);
    const QString length = Text(IDC_LENGTH);

    MixDocument night;
    const std::string hour = dir.Path("hour.mp3");
    ASSERT_EQ(fixture::EncodeHourOfUncountedMp3(hour), "");
    night.playlist = {second.toStdString(), hour};
    night.output = dir.Path("night.wav");
    night.settings.fadeSeconds = 3;
    night.settings.beatMode = BeatMode::Slider;
    night.settings.flatBeatHz = 9;
    std::string error;
    const std::string path = dir.Path("night.velmira");
    ASSERT_TRUE(WriteMixFile(path, night, error)) << error;
    QString label;
    {
        const uitest::Poller cancel(uitest::CancelProgressWhenShown(dlg, label));
        EXPECT_FALSE(dlg.OpenMix(Q(path)));
        EXPECT_TRUE(cancel.Done());
    }
    EXPECT_EQ(label, "Opening night.velmira");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(Entries(), entries);
    EXPECT_EQ(Curve(), curve);
    EXPECT_EQ(Text(IDC_FADE_TEXT), fade);
    EXPECT_EQ(Text(IDC_LENGTH), length);
    EXPECT_EQ(Text(IDC_OUTPUT_NAME), "mix.wav");
    EXPECT_EQ(dlg.GetOutputPath(), output);
    EXPECT_TRUE(dlg.findChild<CGraphDlg*>()->isEnabled());
    EXPECT_EQ(dlg.windowTitle(), "Velmira Mixer - evening.velmira");
    EXPECT_TRUE(keptMix() == before);

    // Taken back to what its file holds, the mix has nothing unsaved. (A desktop gives the keys
    // back to the window once the progress dialog goes; offscreen, nothing does.)
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    Shortcut(Qt::Key_Z);
    EXPECT_EQ(Curve(), savedCurve);
    Key(IDC_FADE, Qt::Key_Home);
    dlg.GetRecovery()->Check();
    EXPECT_FALSE(std::filesystem::exists(kept));
}

// The loudness chooser offers "as mixed" and the presets, and names a mix file's target that
// none of them is; Restore brings back "as mixed" but keeps what the window does not show.
TEST_F(MixFileWindow, LoudnessChooserShowsTheMixsTargetAndRestoreClearsIt)
{
    auto* loudness = qobject_cast<QComboBox*>(dlg.GetDlgItem(IDC_LOUDNESS));
    ASSERT_NE(loudness, nullptr);
    EXPECT_EQ(loudness->currentText(), Str(IDS_LOUDNESS_AS_MIXED));
    ASSERT_EQ(loudness->count(), 4);
    EXPECT_EQ(loudness->itemText(2), "-16 LUFS (podcasts, Apple)");

    MixDocument mix;
    mix.playlist = {first.toStdString()};
    mix.output = dir.Path("night.m4a");
    mix.settings.loudnessLufs = -18.5;
    mix.settings.truePeakDbtp = -2.0;
    mix.settings.quality = 192.0;
    mix.settings.beatMode = BeatMode::Slider;
    std::string error;
    const std::string path = dir.Path("night.velmira");
    ASSERT_TRUE(WriteMixFile(path, mix, error)) << error;
    messages.SetAnswer(MessageAnswer::Discard);
    files.Push({Q(path)});
    Shortcut(Qt::Key_O);
    EXPECT_EQ(loudness->currentText(), "-18.5 LUFS");
    EXPECT_EQ(loudness->count(), 5);

    Key(IDC_LOUDNESS, Qt::Key_Home);
    Key(IDC_LOUDNESS, Qt::Key_Down); // -14 LUFS
    Shortcut(Qt::Key_S);
    MixDocument saved = FileMix(path);
    EXPECT_EQ(saved.settings.loudnessLufs, -14.0);
    EXPECT_EQ(saved.settings.truePeakDbtp, -2.0);
    EXPECT_EQ(loudness->count(), 5) << "the file's own target stays offered";

    Click(CMixerDlg::ID_RESTORE);
    EXPECT_EQ(loudness->currentText(), Str(IDS_LOUDNESS_AS_MIXED));
    EXPECT_EQ(loudness->count(), 4);
    Shortcut(Qt::Key_S);
    saved = FileMix(path);
    EXPECT_FALSE(saved.settings.loudnessLufs.has_value());
    EXPECT_EQ(saved.settings.truePeakDbtp, -2.0);
    EXPECT_EQ(saved.settings.quality, 192.0);

    // Another format's output starts at that format's default quality.
    files.Push({Q(dir.Path("night.opus"))});
    Click(CMixerDlg::ID_OUTPUT);
    Shortcut(Qt::Key_S);
    EXPECT_FALSE(FileMix(path).settings.quality.has_value());
}

// Mix files no mix comes from (a number too large to read, a pipe, a device) are refused
// with the reason, at once, and the mix on screen stays.
TEST_F(MixFileWindow, MixFilesThatCannotBeReadAreRefusedAndTheMixStays)
{
    const std::string huge = dir.Write("huge.velmira", [] {
        const std::string text = R"({"format": "velmira-mix", "version": 1, "fade": 1e400})";
        return fixture::Bytes(text.begin(), text.end());
    }());
    const std::string fifo = dir.Path("fifo.velmira");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zero = dir.Path("zero.velmira");
    std::filesystem::create_symlink("/dev/zero", zero);
    const std::pair<std::string, QString> cases[] = {
        {huge, "\"fade\" is a number too large to read"},
        {fifo, "not a regular file"},
        {zero, "not a regular file"},
    };
    messages.SetAnswer(MessageAnswer::Discard); // the window's own mix is not saved
    const QStringList entries = Entries();
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        messages.shown.clear();
        files.Push({Q(path)});
        Shortcut(Qt::Key_O);
        ASSERT_EQ(messages.shown.size(), 2u);
        EXPECT_EQ(messages.shown[1].text, Str(IDS_CANNOT_OPEN_MIX) + Q(path) + ": " + reason);
        EXPECT_EQ(Entries(), entries);
        EXPECT_EQ(dlg.windowTitle(), "Velmira Mixer");
    }
}

// A mix file that names itself as its output is never rendered over: Start refuses it as it
// refuses an output that is one of the entries.
TEST_F(MixFileWindow, StartRefusesAMixFileThatIsItsOwnOutput)
{
    MixDocument mix;
    mix.playlist = {first.toStdString()};
    mix.settings.beatMode = BeatMode::Slider;
    const std::string path = dir.Path("self.velmira");
    mix.output = path;
    std::string error;
    ASSERT_TRUE(WriteMixFile(path, mix, error)) << error;
    const fixture::Bytes before = fixture::ReadBytes(path);
    messages.SetAnswer(MessageAnswer::Discard);
    files.Push({Q(path)});
    Shortcut(Qt::Key_O);
    ASSERT_EQ(dlg.windowTitle(), "Velmira Mixer - self.velmira");
    messages.shown.clear();
    Click(CMixerDlg::ID_START);
    EXPECT_EQ(messages.Texts(), std::vector<QString>({Str(IDS_OUTPUT_IS_MIX_FILE)}));
    EXPECT_EQ(fixture::ReadBytes(path), before);
}

TEST_F(MixFileWindow, UnsavedChangesAreAskedAboutOnClose)
{
    struct Case
    {
        MessageAnswer answer;
        bool closed;
        bool saved;
    };
    const Case cases[] = {
        {MessageAnswer::Cancel, false, false},
        {MessageAnswer::Discard, true, false},
        {MessageAnswer::Save, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        dlg.show();
        dlg.activateWindow();
        messages.shown.clear();
        messages.SetAnswer(c.answer);
        files.Push({Q(dir.Path("asked.velmira"))});
        dlg.close();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, Str(IDS_SAVE_CHANGES));
        EXPECT_EQ(messages.shown[0].kind, MessageKind::UnsavedChanges);
        EXPECT_EQ(dlg.isVisible(), !c.closed);
        EXPECT_EQ(std::filesystem::exists(dir.Path("asked.velmira")), c.saved);
    }
    // Saved, the window ends without a question.
    dlg.show();
    messages.shown.clear();
    dlg.close();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(messages.shown.empty());
}

// New, like Open, asks before it drops unsaved changes; Cancel keeps the mix as it was.
TEST_F(MixFileWindow, NewMixAsksBeforeDroppingUnsavedChanges)
{
    Key(IDC_FADE, Qt::Key_End);
    const QString fade = Text(IDC_FADE_TEXT);
    messages.SetAnswer(MessageAnswer::Cancel);
    Click(CMixerDlg::ID_NEW);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::UnsavedChanges);
    EXPECT_EQ(Text(IDC_FADE_TEXT), fade);

    messages.SetAnswer(MessageAnswer::Discard);
    Click(CMixerDlg::ID_NEW);
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_NE(Text(IDC_FADE_TEXT), fade);
    // Nothing left to lose: no question.
    Click(CMixerDlg::ID_NEW);
    EXPECT_EQ(messages.shown.size(), 2u);
}

TEST_F(MixFileWindow, FailedSaveSaysWhyAndLeavesTheOldFile)
{
    const std::string path = dir.Path("kept.velmira");
    files.Push({Q(path)});
    Shortcut(Qt::Key_S);
    const fixture::Bytes old = fixture::ReadBytes(path);
    Key(IDC_FADE, Qt::Key_End);
    {
        const fixture::FileSizeLimit full(16);
        Shortcut(Qt::Key_S);
    }
    ASSERT_EQ(messages.Texts(),
              std::vector<QString>({Str(IDS_CANNOT_SAVE_MIX) + Q(path) + ": file too large"}));
    EXPECT_EQ(fixture::ReadBytes(path), old);

    // Save As writes another file and the window takes its name.
    files.Push({Q(dir.Path("copy.velmira"))});
    Shortcut(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(FileMix(dir.Path("copy.velmira")).settings.fadeSeconds, 20);
    EXPECT_EQ(dlg.windowTitle(), "Velmira Mixer - copy.velmira");
    EXPECT_EQ(fixture::ReadBytes(path), old);
}

TEST_F(MixFileWindow, DroppedAudioFilesAreAddedAndADroppedMixFileOpens)
{
    // Dropped files come in natural order of their names; the first refused one ends the drop.
    const QString bad = Q(dir.Write("third.wav", {'n', 'o'}));
    Drop({second, bad, first});
    EXPECT_EQ(Entries(), QStringList({"[00:00:04]  first", "[00:00:03]  second",
                                      "[00:00:04]  first", "[00:00:03]  second"}));
    EXPECT_EQ(messages.Texts(),
              std::vector<QString>({Str(IDS_INVALID_WAV) + "\n\n" + bad + ": not an audio file" +
                                    Str(IDS_INVALID_WAV_DETAILS)}));

    MixDocument mix;
    mix.playlist = {first.toStdString()};
    mix.settings.fadeSeconds = 0;
    mix.settings.beatMode = BeatMode::Slider;
    std::string error;
    const std::string path = dir.Path("dropped.velmira");
    ASSERT_TRUE(WriteMixFile(path, mix, error)) << error;
    messages.shown.clear();
    messages.SetAnswer(MessageAnswer::Discard);
    Drop({Q(path)});
    EXPECT_EQ(Entries(), QStringList({"[00:00:04]  first"}));
    EXPECT_EQ(Text(IDC_FADE_TEXT), "0 seconds");
    EXPECT_EQ(dlg.windowTitle(), "Velmira Mixer - dropped.velmira");
}

// A schedule of another program dropped on the window opens as an unsaved mix titled after
// the file, its music in the playlist and the account of what did not come along shown; a
// malformed one is refused naming its line, and the window's mix stays.
TEST_F(MixFileWindow, ADroppedScheduleOpensAsAnUnsavedMixWithItsAccount)
{
    const std::string text = "-SE -Q\n"
                             "-m first.wav\n"
                             "calm: mix/80 200+10/40\n"
                             "00:00 calm ->\n"
                             "00:00:10 calm\n";
    const std::string path = dir.Write("evening.sbg", fixture::Bytes(text.begin(), text.end()));
    messages.SetAnswer(MessageAnswer::Discard);
    Drop({Q(path)});
    EXPECT_EQ(Entries(), QStringList({"[00:00:04]  first"}));
    EXPECT_EQ(dlg.windowTitle(), "Velmira Mixer - evening.sbg");
    ASSERT_FALSE(messages.Texts().empty());
    const QString account = messages.Texts().back();
    EXPECT_TRUE(account.startsWith(Q(path) + ": imported")) << account.toStdString();
    EXPECT_TRUE(account.contains("left out, line 1: -Q")) << account.toStdString();
    // Ten seconds: four of music and the tone alone after them; the beat as the file has it.
    EXPECT_EQ(dlg.GetTotalSeconds(), 10);
    EXPECT_EQ(Curve(),
              (std::vector<CurvePoint>{{0.0, 10.0 / kBeatScaleHz}, {1.0, 10.0 / kBeatScaleHz}}));

    const std::string bad = dir.Write("bad.sbg", {'a', ':', ' ', '2', '0', '0', '+', '4', '\n'});
    messages.shown.clear();
    Drop({Q(bad)});
    ASSERT_FALSE(messages.Texts().empty());
    EXPECT_EQ(messages.Texts().back(), Str(IDS_CANNOT_OPEN_MIX) + Q(bad) +
                                           ": line 1: '200+4' is no tone: the amplitude after "
                                           "'/' is missing or not a number");
    EXPECT_EQ(dlg.windowTitle(), "Velmira Mixer - evening.sbg");
}

// A beat mode enables the same controls whether it came with a mix file or with its button:
// the curve mode the editor and the preset chooser, the slider mode the flat beat's slider.
TEST_F(MixFileWindow, OpeningAMixEnablesTheControlsOfItsBeatMode)
{
    const auto expectMode = [this](BeatMode mode, const std::string& how) {
        const bool curve = mode == BeatMode::Graph;
        EXPECT_EQ(dlg.findChild<CGraphDlg*>()->isEnabled(), curve) << how;
        EXPECT_EQ(dlg.GetDlgItem(IDC_PRESET)->isEnabled(), curve) << how;
        EXPECT_EQ(dlg.GetDlgItem(IDC_FLAT_BEAT)->isVisible(), !curve) << how;
        EXPECT_TRUE(
            qobject_cast<QRadioButton*>(dlg.GetDlgItem(curve ? IDC_GRAPH_MODE : IDC_SLIDER_MODE))
                ->isChecked())
            << how;
    };
    for (const BeatMode mode : {BeatMode::Slider, BeatMode::Graph, BeatMode::Slider}) {
        const bool curve = mode == BeatMode::Graph;
        MixDocument mix;
        mix.playlist = {first.toStdString()};
        mix.settings.beatMode = mode;
        if (curve)
            mix.curve = PresetCurvePoints(DefaultCurvePreset());
        std::string error;
        const std::string path = dir.Path(curve ? "curve.velmira" : "flat.velmira");
        ASSERT_TRUE(WriteMixFile(path, mix, error)) << error;
        ASSERT_TRUE(dlg.OpenMix(Q(path)));
        expectMode(mode, std::string("opened in ") + (curve ? "graph" : "slider") + " mode");
        Click(curve ? IDC_SLIDER_MODE : IDC_GRAPH_MODE);
        expectMode(curve ? BeatMode::Slider : BeatMode::Graph, "the other mode clicked");
    }
}

TEST_F(MixFileWindow, OpeningStartsTheCurvesHistoryAfreshAndNamesItsPreset)
{
    auto* chooser = qobject_cast<QComboBox*>(dlg.GetDlgItem(IDC_PRESET));
    ASSERT_NE(chooser, nullptr);
    const std::vector<CurvePoint> custom = {{0.0, 0.5}, {0.3, 0.1}, {1.0, 0.5}};
    const struct
    {
        const char* file;
        std::vector<CurvePoint> curve;
        const char* preset; // "" for none
    } cases[] = {
        {"focus.velmira", PresetCurvePoints(*FindCurvePreset("Focus")), "Focus"},
        {"custom.velmira", custom, ""},
        {"default.velmira", PresetCurvePoints(DefaultCurvePreset()), "Default"},
    };
    messages.SetAnswer(MessageAnswer::Discard);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The window's own curve has changes to take back before the file opens.
        chooser->setFocus();
        QTest::keyClick(chooser, Qt::Key_Down);
        QTest::qWait(20); // the editor has painted its plot
        DrawPoint(0.45, 0.35);
        const std::vector<CurvePoint> edited = Curve();
        ASSERT_EQ(chooser->currentIndex(), -1);

        MixDocument mix;
        mix.playlist = {first.toStdString()};
        mix.curve = c.curve;
        std::string error;
        const std::string path = dir.Path(c.file);
        ASSERT_TRUE(WriteMixFile(path, mix, error)) << error;
        files.Push({Q(path)});
        Shortcut(Qt::Key_O);
        ASSERT_EQ(dlg.windowTitle(), "Velmira Mixer - " + QString::fromUtf8(c.file));
        EXPECT_EQ(Curve(), c.curve);
        EXPECT_EQ(chooser->currentText(), QString::fromUtf8(c.preset));

        // Nothing to take back or redo: the curve edited before is gone with its mix.
        Shortcut(Qt::Key_Z);
        EXPECT_EQ(Curve(), c.curve);
        Shortcut(Qt::Key_Y);
        EXPECT_EQ(Curve(), c.curve);
        EXPECT_NE(Curve(), edited);
        EXPECT_EQ(chooser->currentText(), QString::fromUtf8(c.preset));
    }
}

// The mix file's buttons and their shortcuts are one command each: the same dialogs, the
// same files and the same title, whichever the user reaches for.
class MixFileCommands : public MixFileWindow, public ::testing::WithParamInterface<bool>
{
protected:
    struct Command
    {
        int id;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* keys; // as the button's tip names them
    };
    static constexpr Command kOpen{CMixerDlg::ID_OPEN, Qt::Key_O, Qt::ControlModifier, "Ctrl+O"};
    static constexpr Command kSave{CMixerDlg::ID_SAVE, Qt::Key_S, Qt::ControlModifier, "Ctrl+S"};
    static constexpr Command kSaveAs{CMixerDlg::ID_SAVE_AS, Qt::Key_S,
                                     Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+S"};

    bool ByButton() const { return GetParam(); }
    void Run(const Command& command)
    {
        if (ByButton())
            Click(command.id);
        else
            Shortcut(command.key, command.modifiers);
    }
};

TEST_P(MixFileCommands, OpenSaveAndSaveAs)
{
    for (const Command& command : {kOpen, kSave, kSaveAs}) {
        const auto* button = qobject_cast<CHoverButton*>(dlg.GetDlgItem(command.id));
        ASSERT_NE(button, nullptr) << command.keys;
        EXPECT_TRUE(button->TipText().endsWith(QStringLiteral("(%1)").arg(command.keys)))
            << button->TipText().toStdString();
    }
    const size_t asked = files.requests.size();

    // Save of a mix without a file asks for a name.
    files.Push({Q(dir.Path("one"))});
    Run(kSave);
    ASSERT_EQ(files.requests.size(), asked + 1);
    EXPECT_EQ(files.requests.back().mode, CFileDialog::Mode::SaveMix);
    EXPECT_EQ(FileMix(dir.Path("one.velmira")).playlist.size(), 2u);
    EXPECT_EQ(dlg.windowTitle(), "Velmira Mixer - one.velmira");

    // Then it saves into that file without asking.
    Key(IDC_FADE, Qt::Key_End);
    Run(kSave);
    EXPECT_EQ(files.requests.size(), asked + 1);
    EXPECT_EQ(FileMix(dir.Path("one.velmira")).settings.fadeSeconds, 20);

    // Save As always asks, and the window takes the new file's name.
    Key(IDC_FADE, Qt::Key_Home);
    files.Push({Q(dir.Path("two"))});
    Run(kSaveAs);
    ASSERT_EQ(files.requests.size(), asked + 2);
    EXPECT_EQ(files.requests.back().mode, CFileDialog::Mode::SaveMix);
    EXPECT_EQ(FileMix(dir.Path("two.velmira")).settings.fadeSeconds, 0);
    EXPECT_EQ(FileMix(dir.Path("one.velmira")).settings.fadeSeconds, 20);
    EXPECT_EQ(dlg.windowTitle(), "Velmira Mixer - two.velmira");

    // Open, from a saved mix: no question, the file's mix is shown.
    MixDocument mix;
    mix.playlist = {second.toStdString()};
    mix.settings.fadeSeconds = 7;
    mix.curve = PresetCurvePoints(DefaultCurvePreset());
    std::string error;
    ASSERT_TRUE(WriteMixFile(dir.Path("three.velmira"), mix, error)) << error;
    files.Push({Q(dir.Path("three.velmira"))});
    Run(kOpen);
    ASSERT_EQ(files.requests.size(), asked + 3);
    EXPECT_EQ(files.requests.back().mode, CFileDialog::Mode::OpenMix);
    EXPECT_EQ(Entries(), QStringList({"[00:00:03]  second"}));
    EXPECT_EQ(Text(IDC_FADE_TEXT), "7 seconds");
    EXPECT_EQ(dlg.windowTitle(), "Velmira Mixer - three.velmira");
    EXPECT_TRUE(messages.shown.empty());

    // A cancelled dialog changes nothing.
    Run(kOpen);
    Run(kSaveAs);
    EXPECT_EQ(files.requests.size(), asked + 5);
    EXPECT_EQ(Entries(), QStringList({"[00:00:03]  second"}));
    EXPECT_EQ(dlg.windowTitle(), "Velmira Mixer - three.velmira");
}

INSTANTIATE_TEST_SUITE_P(ButtonOrShortcut, MixFileCommands, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Button" : "Shortcut");
                         });

} // namespace

// The lane chooser, labelled and named, makes the editor edit a lane on the lane's range with
// the readout in its unit; a lane's first change writes it into the mix, and one undo history
// runs across the lanes and the beat, showing the curve it changes.
TEST_F(MixFileWindow, LaneChooserEditsEachLaneWithOneUndoAcrossTheLanes)
{
    QComboBox* chooser = nullptr;
    for (QComboBox* combo : dlg.findChildren<QComboBox*>())
        if (combo->accessibleName() == Str(IDS_NAME_LANE))
            chooser = combo;
    ASSERT_NE(chooser, nullptr);
    bool labelled = false;
    for (QLabel* label : dlg.findChildren<QLabel*>())
        labelled = labelled || (label->buddy() == chooser && label->isVisible() &&
                                label->text() == Str(IDS_LABEL_LANE));
    EXPECT_TRUE(labelled);
    auto* graph = dlg.findChild<CGraphDlg*>();
    auto* readout = qobject_cast<QLabel*>(dlg.GetDlgItem(IDC_FLAT_BEAT_TEXT));
    const auto name = [&] {
        return QAccessible::queryAccessibleInterface(graph)->text(QAccessible::Name);
    };
    const std::vector<CurvePoint> beat = Curve();
    EXPECT_EQ(name(), Str(IDS_NAME_CURVE));
    QTest::qWait(20); // the editor has painted its plot

    chooser->setFocus();
    QTest::keyClick(chooser, Qt::Key_Down);
    EXPECT_EQ(chooser->currentText(), "Carrier");
    EXPECT_EQ(name(), "Carrier curve");
    // Absent, the lane stands flat at the carrier's setting.
    ASSERT_EQ(graph->Curve()->GetCount(), 2);
    EXPECT_NEAR(graph->Scale().ValueAt(graph->Curve()->Evaluate(0.5)),
                LaneSetting(Lane::Carrier, ToneSound{}), 1e-9);
    DrawPoint(0.5, 0.5); // half way up 20 .. 1000 Hz
    ASSERT_EQ(graph->Curve()->GetCount(), 3);
    const CGraphDlg::Rect& plot = graph->Plot();
    QTest::mouseMove(graph, QPoint((plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2));
    EXPECT_TRUE(QRegularExpression("Carrier 5\\d\\d Hz$").match(readout->text()).hasMatch())
        << readout->text().toStdString();

    QTest::keyClick(chooser, Qt::Key_End);
    EXPECT_EQ(chooser->currentText(), "Music");
    DrawPoint(0.25, 0.8); // a fifth of the way up 0 .. 100 %
    QTest::mouseMove(graph, QPoint(plot.left + (plot.right - plot.left) / 4,
                                   plot.top + (plot.bottom - plot.top) * 4 / 5));
    EXPECT_TRUE(QRegularExpression("Music (19|20|21) %$").match(readout->text()).hasMatch())
        << readout->text().toStdString();
    EXPECT_EQ(Curve(), beat); // the beat is left as it was

    Shortcut(Qt::Key_Z); // the music's point
    EXPECT_EQ(chooser->currentText(), "Music");
    EXPECT_EQ(graph->Curve()->GetCount(), 2);
    Shortcut(Qt::Key_Z); // the carrier's point: the carrier is shown again
    EXPECT_EQ(chooser->currentText(), "Carrier");
    EXPECT_EQ(graph->Curve()->GetCount(), 2);
    Shortcut(Qt::Key_Y);
    EXPECT_EQ(graph->Curve()->GetCount(), 3);

    files.Push({Q(dir.Path("lanes"))});
    Shortcut(Qt::Key_S);
    const MixDocument mix = FileMix(dir.Path("lanes.velmira"));
    const std::vector<CurvePoint>& carrier = mix.lanes[static_cast<size_t>(Lane::Carrier)];
    ASSERT_EQ(carrier.size(), 3u);
    EXPECT_NEAR(carrier[1].y, 510.0, 10.0);
    // Undone back to flat at its setting, the music lane is absent again.
    EXPECT_TRUE(mix.lanes[static_cast<size_t>(Lane::Music)].empty());
    EXPECT_EQ(mix.lanes[static_cast<size_t>(Lane::Tone)].size(), 0u);

    // Back on the beat: the beat's curve edited, the carrier drawn faint behind it.
    QTest::keyClick(chooser, Qt::Key_Home);
    EXPECT_EQ(graph->Curve(), &dlg.GetCurve());
    EXPECT_EQ(name(), Str(IDS_NAME_CURVE));
}

// The Sleep preset's ending fades the tone and the music out over the mix's last fifth with
// the shape of --fade-out, laid on their settings (so that choosing it again does not fade
// twice); the beat and both lanes come and go as one undo step.
TEST_F(MixFileWindow, SleepPresetFadesTheMixOutInOneUndoAcrossTheLanes)
{
    QComboBox* preset = nullptr;
    QComboBox* lane = nullptr;
    for (QComboBox* combo : dlg.findChildren<QComboBox*>()) {
        if (combo->accessibleName() == Str(IDS_NAME_PRESET))
            preset = combo;
        if (combo->accessibleName() == Str(IDS_NAME_LANE))
            lane = combo;
    }
    ASSERT_NE(preset, nullptr);
    ASSERT_NE(lane, nullptr);
    const std::vector<CurvePoint> before = Curve();
    const auto lanesSaved = [&] {
        Shortcut(Qt::Key_S);
        return FileMix(dir.Path("sleep.velmira")).lanes;
    };
    LanePoints faded;
    ShapeFades(faded, ToneSound{}, 1000, 0, 200);
    const auto expectSleep = [&](const LanePoints& lanes) {
        EXPECT_EQ(Curve(), PresetCurvePoints(*FindCurvePreset("Sleep")));
        for (const LaneInfo& info : kLaneInfos) {
            SCOPED_TRACE(info.name);
            const std::vector<CurvePoint>& want = faded[static_cast<size_t>(info.lane)];
            const std::vector<CurvePoint>& got = lanes[static_cast<size_t>(info.lane)];
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < want.size(); ++i) {
                EXPECT_NEAR(got[i].x, want[i].x, 1e-9);
                EXPECT_NEAR(got[i].y, want[i].y, 1e-9);
            }
        }
    };
    ASSERT_FALSE(faded[static_cast<size_t>(Lane::Tone)].empty());
    EXPECT_EQ(faded[static_cast<size_t>(Lane::Tone)].back().y, 0.0);

    preset->setFocus();
    QTest::keyClick(preset, Qt::Key_Down);
    ASSERT_EQ(preset->currentText(), "Sleep");
    files.Push({Q(dir.Path("sleep"))});
    expectSleep(lanesSaved());
    // Another preset leaves the lanes; Sleep again lays the same ending, not a second one.
    QTest::keyClick(preset, Qt::Key_Down);
    QTest::keyClick(preset, Qt::Key_Up);
    ASSERT_EQ(preset->currentText(), "Sleep");
    expectSleep(lanesSaved());

    Shortcut(Qt::Key_Z); // the second Sleep
    Shortcut(Qt::Key_Z); // the other preset
    expectSleep(lanesSaved());
    Shortcut(Qt::Key_Z); // the first Sleep: the beat and both lanes at once
    EXPECT_EQ(Curve(), before);
    EXPECT_EQ(lane->currentText(), "Beat");
    EXPECT_EQ(lanesSaved(), LanePoints());
    Shortcut(Qt::Key_Y);
    expectSleep(lanesSaved());
}

// The fades' button, reached only with music, asks for the fade in and out and lays them on the
// tone's and the music's lanes as --fade-in and --fade-out do, as one undo step; a fade longer
// than the mix is refused with the range named and the typed time kept.
TEST_F(MixFileWindow, FadesButtonLaysTheFadesOnTheLanesInOneUndo)
{
    QPushButton* fades = nullptr;
    for (QPushButton* button : dlg.findChildren<QPushButton*>())
        if (button->text() == Str(IDS_BUTTON_FADES))
            fades = button;
    ASSERT_NE(fades, nullptr);
    EXPECT_TRUE(fades->isEnabled());
    auto* graph = dlg.findChild<CGraphDlg*>();
    const double seconds = graph->MusicSeconds();
    ASSERT_GT(seconds, 3.0);

    QString refusal;
    QString keptText;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<FadeDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->m_fadeIn->setText("0:00:01");
        dialog->m_fadeOut->setText("0:59:00");
        dialog->accept();
        refusal = dialog->m_refusalLabel->isVisible() ? dialog->m_refusalLabel->text() : QString();
        keptText = dialog->m_fadeOut->text();
        dialog->m_fadeOut->setText("0:00:02");
        dialog->accept();
    });
    QTest::mouseClick(fades, Qt::LeftButton);
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    EXPECT_EQ(refusal, Str(IDS_POINT_OUT_OF_RANGE)
                           .arg("0:00:00", PointEditDialog::FormatTime(static_cast<int>(seconds))));
    EXPECT_EQ(keptText, "0:59:00");

    LanePoints faded;
    const auto frames = [](double at) { return static_cast<uint32_t>(std::lround(at * 44100)); };
    ShapeFades(faded, ToneSound{}, frames(seconds), frames(1), frames(2));
    const auto lanesSaved = [&] {
        Shortcut(Qt::Key_S);
        return FileMix(dir.Path("faded.velmira")).lanes;
    };
    files.Push({Q(dir.Path("faded"))});
    const LanePoints saved = lanesSaved();
    for (const Lane lane : {Lane::Tone, Lane::Music}) {
        const std::vector<CurvePoint>& want = faded[static_cast<size_t>(lane)];
        const std::vector<CurvePoint>& got = saved[static_cast<size_t>(lane)];
        ASSERT_EQ(got.size(), want.size());
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.front().y, 0.0);
        EXPECT_EQ(got.back().y, 0.0);
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 1e-9);
            EXPECT_NEAR(got[i].y, want[i].y, 1e-9);
        }
    }
    EXPECT_TRUE(saved[static_cast<size_t>(Lane::Carrier)].empty());
    EXPECT_TRUE(saved[static_cast<size_t>(Lane::Noise)].empty());
    EXPECT_EQ(graph->Scale().name, Str(IDS_LANE_MUSIC)); // the music's lane is shown

    Shortcut(Qt::Key_Z);
    EXPECT_EQ(lanesSaved(), LanePoints());
    Shortcut(Qt::Key_Y);
    EXPECT_EQ(lanesSaved(), saved);

    files.Push({});
    Click(CMixerDlg::ID_CLEAR);
    EXPECT_FALSE(fades->isEnabled()) << "no fades without music";
}
