#include "UiTestSupport.h"

#include "engine/model/CBeatCurve.h"
#include "engine/model/CurvePresets.h"
#include "engine/model/MixSettings.h"
#include "engine/text/SourceMessages.h"
#include "engine/text/StringTable.h"
#include "platform/InstallPath.h"
#include "res/ButtonLayout.h"
#include "res/DialogTemplate.h"
#include "res/Resources.h"
#include "support/EncodeAudio.h"
#include "ui/CMixerDlg.h"
#include "ui/CMixingDlg.h"
#include "ui/CurvePanel.h"
#include "ui/PlaylistTable.h"
#include "ui/PreviewControl.h"
#include "ui/WindowLayout.h"
#include "ui/controls/CHoverButton.h"
#include "ui/controls/ElidingLabel.h"
#include "ui/graph/CGraphDlg.h"
#include "ui/graph/CurveReadout.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>

using uitest::FileAnswers;
using uitest::MessageLog;
using uitest::Poller;

namespace {

QString Str(int id)
{
    return QString::fromUtf8(LoadString(id));
}

class MainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedDir = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(dir.Root().string()));
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    }
    void TearDown() override { QDir::setCurrent(m_savedDir); }

    QString Text(int id) const { return qobject_cast<QLabel*>(dlg.GetDlgItem(id))->text(); }
    QSlider* Slider(int id) const { return qobject_cast<QSlider*>(dlg.GetDlgItem(id)); }
    PlaylistTable* List() const { return qobject_cast<PlaylistTable*>(dlg.GetDlgItem(1019)); }
    void Click(int id) { QTest::mouseClick(dlg.GetDlgItem(id), Qt::LeftButton); }
    // Check boxes carry their box at the right, radio buttons at the left.
    void ClickBox(int id)
    {
        QWidget* box = dlg.GetDlgItem(id);
        const bool right = box->layoutDirection() == Qt::RightToLeft;
        QTest::mouseClick(box, Qt::LeftButton, {},
                          QPoint(right ? box->width() - 6 : 6, box->height() / 2));
    }
    void Key(int id, Qt::Key key) { QTest::keyClick(dlg.GetDlgItem(id), key); }

    QString WriteWav(const std::string& name, int frames, int rate = 44100)
    {
        return QString::fromStdString(dir.Write(name, fixture::BuildPatternWav(frames, rate)));
    }
    QString SparseWav(const std::string& name, int seconds)
    {
        return QString::fromStdString(fixture::WriteSparseWav(dir, name, seconds));
    }
    void Add(const QStringList& paths)
    {
        files.Push(paths);
        Click(CMixerDlg::ID_ADD);
    }
    QStringList Entries() const
    {
        QStringList texts;
        for (int i = 0; i < List()->count(); ++i)
            texts << List()->EntryText(i);
        return texts;
    }
    int Selected() const
    {
        const std::vector<int> selected = List()->SelectedRows();
        return selected.empty() ? -1 : selected.front();
    }
    std::vector<CurvePoint> Curve() const
    {
        std::vector<CurvePoint> points(static_cast<size_t>(dlg.GetCurve().GetCount()));
        for (int i = 0; i < dlg.GetCurve().GetCount(); ++i)
            dlg.GetCurve().GetPoint(i, &points[static_cast<size_t>(i)]);
        return points;
    }

    void ExpectDefaults() const
    {
        EXPECT_EQ(Text(1070), "10 seconds");
        EXPECT_EQ(Slider(1069)->value(), 10);
        EXPECT_EQ(Text(1066), "110 Hz");
        EXPECT_EQ(Slider(1065)->value(), 110);
        EXPECT_EQ(Text(1076), "10%");
        EXPECT_EQ(Slider(1075)->value(), 10);
        EXPECT_EQ(Text(1072), "50%");
        EXPECT_EQ(Slider(1071)->value(), 50);
        EXPECT_EQ(Text(1068), "")
            << "in the graph mode the readout is the curve's, not the slider's";
        EXPECT_EQ(Slider(1067)->value(), 4);
        EXPECT_FALSE(Slider(1067)->isVisible());
        EXPECT_FALSE(qobject_cast<QCheckBox*>(dlg.GetDlgItem(1035))->isChecked());
        EXPECT_FALSE(qobject_cast<QCheckBox*>(dlg.GetDlgItem(1036))->isChecked());
        EXPECT_TRUE(qobject_cast<QRadioButton*>(dlg.GetDlgItem(1011))->isChecked());
        EXPECT_FALSE(qobject_cast<QRadioButton*>(dlg.GetDlgItem(1010))->isChecked());
        const std::vector<CurvePoint> curve = Curve();
        ASSERT_EQ(curve.size(), 4u);
        const double expected[4][2] = {
            {0, 20.0 / 30}, {0.1, 4.0 / 30}, {0.9, 4.0 / 30}, {1.0, 16.0 / 30}};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(curve[i].x, expected[i][0]) << i;
            EXPECT_DOUBLE_EQ(curve[i].y, expected[i][1]) << i;
        }
    }

    fixture::TempDir dir;
    MessageLog messages;
    FileAnswers files;
    CMixerDlg dlg;

private:
    QString m_savedDir;
};

TEST_F(MainWindow, FreshWindowShowsTheDefaultsAndAnEmptyMix)
{
    EXPECT_EQ(dlg.windowTitle(), "Velmira Mixer");
    EXPECT_EQ(dlg.size(), QSize(672, 496));
    ExpectDefaults();
    EXPECT_EQ(List()->count(), 0);
    EXPECT_EQ(Text(1020), "00:00:00");
    EXPECT_EQ(Text(1021), "0 MB");
    EXPECT_TRUE(Text(1022).endsWith(" MB") || Text(1022).endsWith(" GB"))
        << Text(1022).toStdString();
    EXPECT_EQ(Text(1117), "");
    EXPECT_TRUE(dlg.GetOutputPath().isEmpty());
    for (const ButtonPlacement& placement : MainWindowButtons()) {
        auto* button = qobject_cast<CHoverButton*>(dlg.GetDlgItem(placement.command));
        ASSERT_NE(button, nullptr) << placement.command;
        EXPECT_TRUE(button->isVisible()) << placement.command;
        EXPECT_EQ(button->geometry(), placement.rect) << placement.command;
        EXPECT_EQ(button->TipText(), Str(placement.tipStringId)) << placement.command;
        EXPECT_TRUE(button->IsTipActive()) << placement.command;
    }
    EXPECT_EQ(dlg.GetDlgItem(CMixerDlg::ID_START)->geometry(), QRect(19, 58, 72, 49));
    EXPECT_EQ(dlg.GetDlgItem(CMixerDlg::ID_OUTPUT)->geometry(), QRect(602, 58, 33, 24));
    // The curve editor takes its place holder's place below the lane chooser's row, and the
    // place holder goes.
    const QRect place = FindDialogTemplate(kDialogMain)->FindControl(IDC_GRAPH_FRAME)->PixelRect();
    const QRect graph = dlg.findChild<CGraphDlg*>()->geometry();
    const QRect lane = dlg.findChild<CurvePanel*>()->LaneChooser()->geometry();
    EXPECT_EQ(lane.top(), place.top());
    EXPECT_GT(graph.top(), lane.bottom());
    EXPECT_EQ(graph,
              QRect(place.left(), graph.top(), place.width(), place.bottom() + 1 - graph.top()));
    EXPECT_EQ(dlg.GetDlgItem(IDC_GRAPH_FRAME), nullptr);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MainWindow, RestoreAndNewMixReturnToTheDefaults)
{
    const QString song = WriteWav("song.wav", 44100 * 3);
    for (const int command : {int{CMixerDlg::ID_RESTORE}, int{CMixerDlg::ID_NEW}}) {
        Add({song});
        files.Push({QString::fromStdString(dir.Path("out.wav"))});
        Click(CMixerDlg::ID_OUTPUT);
        Key(1069, Qt::Key_Home);
        Key(1065, Qt::Key_End);
        Key(1075, Qt::Key_End);
        Key(1071, Qt::Key_Home);
        ClickBox(1035);
        ClickBox(1010);
        Key(1067, Qt::Key_End);
        ASSERT_EQ(Text(1070), "0 seconds");
        ASSERT_EQ(Text(1068), "30 Hz");

        Click(command);
        ExpectDefaults();
        if (command == CMixerDlg::ID_NEW) {
            EXPECT_EQ(List()->count(), 0);
            EXPECT_EQ(Text(1020), "00:00:00");
            EXPECT_EQ(Text(1117), "");
            const size_t shown = messages.shown.size();
            Click(CMixerDlg::ID_START);
            ASSERT_FALSE(files.requests.empty());
            EXPECT_EQ(files.requests.back().mode, CFileDialog::Mode::Save);
            EXPECT_EQ(messages.shown.size(), shown) << "the save dialog, not a message";
        } else {
            // The playlist and the output stay; the length follows the restored fade.
            EXPECT_EQ(List()->count(), 1);
            EXPECT_EQ(Text(1117), "out.wav");
        }
    }
}

TEST_F(MainWindow, AddingStopsAtTheFirstRefusedFile)
{
    // The files chosen come in natural order: track10 last, after the refused track3.
    const QString bad =
        QString::fromStdString(dir.Write("track3.wav", {'n', 'o', 't', ' ', 'w', 'a', 'v'}));
    Add({WriteWav("track10.wav", 44100), WriteWav("track2.wav", 11025, 11025),
         WriteWav("track1.wav", 44100 * 2), bad, WriteWav("track4.wav", 44100)});

    EXPECT_EQ(Entries(), QStringList({"[00:00:02]  track1", "[00:00:01]  track2"}));
    ASSERT_EQ(messages.shown.size(), 1u);
    // What went wrong, the file and the reason, and the formats that are read.
    EXPECT_EQ(messages.shown[0].text, Str(IDS_INVALID_WAV) + "\n\n" + bad + ": not an audio file" +
                                          Str(IDS_INVALID_WAV_DETAILS));
    EXPECT_TRUE(messages.shown[0].text.startsWith("Velmira Mixer cannot recognize"));
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Warning);
    EXPECT_EQ(messages.shown[0].caption.toStdString(), "Velmira Mixer");
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(List()->EntryPath(1), QString::fromStdString(dir.Path("track2.wav")));
    EXPECT_EQ(Text(1020), "00:00:03");
    // The open dialog: several existing music files; afterwards the current directory is the
    // folder they came from.
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].mode, CFileDialog::Mode::OpenFiles);
    EXPECT_EQ(
        files.requests[0].filter,
        "Audio files (*.wav *.mp3 *.m4a *.flac *.ogg *.opus *.aif *.aiff *.wv);;All files (*)");
    EXPECT_EQ(QDir(QDir::currentPath()).canonicalPath(),
              QDir(QString::fromStdString(dir.Root().string())).canonicalPath());

    // Cancelling the dialog adds nothing; the same file twice makes two entries.
    Add({});
    EXPECT_EQ(List()->count(), 2);
    Add({QString::fromStdString(dir.Path("track1.wav"))});
    EXPECT_EQ(Entries().back(), "[00:00:02]  track1");
    EXPECT_EQ(List()->count(), 3);
}

TEST_F(MainWindow, DecodedFilesAreAddedWithTheirLength)
{
    const std::string mp3 = dir.Path("song.mp3");
    ASSERT_EQ(fixture::EncodeAudio(mp3, {"mp3", "libmp3lame"},
                                   fixture::ToneSamples(44100 * 5 / 2, 2, 44100)),
              "");
    Add({QString::fromStdString(mp3), QString::fromStdString(dir.Path("vanished.flac"))});
    EXPECT_EQ(Entries(), QStringList({"[00:00:02]  song"}));
    // The table's row: number, title, length and how the file is stored.
    const QStringList row = {"1", "song", "00:00:02", "MP3, 44.1 kHz"};
    for (int column = 0; column < PlaylistTable::kColumns; ++column)
        EXPECT_EQ(List()->item(0, column)->text(), row[column]) << column;
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Velmira Mixer cannot read the file.\n\n" +
                                          QString::fromStdString(dir.Path("vanished.flac")) +
                                          ": file not found");
}

// Tab leaves a playlist that has rows, both ways, and leaves its selection alone.
TEST_F(MainWindow, TabLeavesAFilledPlaylist)
{
    Add({WriteWav("a.wav", 4410), WriteWav("b.wav", 4410)});
    ASSERT_EQ(List()->count(), 2);
    List()->setFocus();
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        List()->setFocus();
        const int selected = Selected();
        QTest::keyClick(List(), key);
        EXPECT_NE(QApplication::focusWidget(), List()) << key;
        EXPECT_EQ(Selected(), selected) << key;
    }
}

// A batch of every kind of file, lengths from headers and lengths counted by decoding, gives
// the entries each file gives alone, in natural order, in one step: the last one selected.
TEST_F(MainWindow, ABatchGivesTheEntriesOfOneByOne)
{
    const std::string mp3 = dir.Path("b2.mp3");
    ASSERT_EQ(fixture::EncodeAudio(mp3, {"mp3", "libmp3lame", 44100, 2, nullptr, "write_xing=0"},
                                   fixture::ToneSamples(44100 * 3 / 2, 2, 44100)),
              "");
    const std::string ogg = dir.Path("b3.ogg");
    ASSERT_EQ(fixture::EncodeAudio(ogg, {"ogg", "libvorbis"},
                                   fixture::ToneSamples(44100 * 5 / 2, 2, 44100)),
              "");
    const std::string flac = dir.Path("b10.flac");
    ASSERT_EQ(fixture::EncodeAudio(flac, {"flac", "flac", 22050},
                                   fixture::ToneSamples(22050 * 2, 2, 22050)),
              "");
    const QStringList ordered = {WriteWav("b1.wav", 44100, 11025), QString::fromStdString(mp3),
                                 QString::fromStdString(ogg), QString::fromStdString(flac)};
    Add({ordered[3], ordered[1], ordered[0], ordered[2]});
    const std::vector<PlaylistEntry> batch = List()->Entries();
    const QString length = Text(1020);
    const auto same = [](const PlaylistEntry& a, const PlaylistEntry& b) {
        return a.path == b.path && a.title == b.title && a.frames == b.frames &&
               a.seconds == b.seconds;
    };
    ASSERT_EQ(batch.size(), 4u);
    for (size_t i = 0; i < batch.size(); ++i) {
        PlaylistEntry alone;
        ASSERT_EQ(ReadEntry(ordered[static_cast<int>(i)].toStdString(), alone).error,
                  SourceError::None);
        EXPECT_TRUE(same(batch[i], alone)) << alone.path;
    }
    EXPECT_EQ(Selected(), 3);
    EXPECT_EQ(List()->item(3, PlaylistTable::kFormat)->text(), "FLAC, 22.05 kHz");
    EXPECT_TRUE(messages.shown.empty());

    Click(CMixerDlg::ID_CLEAR);
    for (const QString& path : ordered)
        Add({path});
    ASSERT_EQ(List()->Entries().size(), batch.size());
    EXPECT_TRUE(std::equal(batch.begin(), batch.end(), List()->Entries().begin(), same));
    EXPECT_EQ(Text(1020), length);
}

// The files of the command line: each refused file is named in turn, and every other one goes
// in, in the order given.
TEST_F(MainWindow, OpenFilesNamesEachRefusedFileAndAddsTheOthers)
{
    const std::string bad = dir.Write("bad.wav", {'n', 'o'});
    const std::string gone = dir.Path("gone.ogg");
    dlg.OpenFiles({WriteWav("b.wav", 44100 * 2), QString::fromStdString(bad),
                   WriteWav("a.wav", 44100), QString::fromStdString(gone),
                   WriteWav("c.wav", 44100 * 3)});
    EXPECT_EQ(Entries(), QStringList({"[00:00:02]  b", "[00:00:01]  a", "[00:00:03]  c"}));
    EXPECT_EQ(
        messages.Texts(),
        std::vector<QString>(
            {QString::fromStdString(RefusedFileMessage(bad, {SourceError::NotAudio, {}, 0})),
             QString::fromStdString(RefusedFileMessage(gone, {SourceError::NotFound, {}, 0}))}));
    EXPECT_EQ(Selected(), 2);
}

// Cancel in the measuring dialog stops the whole batch, Add's or the command line's: nothing of
// it goes in and nothing is said, not even of a refused file; a mix file among the files of
// the command line is open all the same.
TEST_F(MainWindow, CancellingTheMeasuringAddsNothing)
{
    const QString longMp3 = QString::fromStdString(dir.Path("long.mp3"));
    ASSERT_EQ(fixture::EncodeHourOfUncountedMp3(longMp3.toStdString()), "");
    const QString wav = WriteWav("a.wav", 44100);
    const QString bad = QString::fromStdString(dir.Write("bad.wav", {'n', 'o'}));
    MixDocument mix;
    mix.playlist = {wav.toStdString()};
    mix.settings.beatMode = BeatMode::Slider;
    const std::string mixPath = dir.Path("evening.velmira");
    std::string error;
    ASSERT_TRUE(WriteMixFile(mixPath, mix, error)) << error;

    QString label;
    {
        const Poller cancel(uitest::CancelProgressWhenShown(dlg, label));
        Add({longMp3, bad, wav});
        EXPECT_TRUE(cancel.Done());
    }
    EXPECT_EQ(label, "Measuring the lengths of 3 files");
    EXPECT_TRUE(Entries().isEmpty());
    EXPECT_TRUE(messages.shown.empty());

    {
        const Poller cancel(uitest::CancelProgressWhenShown(dlg, label));
        dlg.OpenFiles({longMp3, QString::fromStdString(mixPath), bad});
        EXPECT_TRUE(cancel.Done());
    }
    EXPECT_EQ(label, "Measuring the lengths of 2 files");
    EXPECT_EQ(Entries(), QStringList({"[00:00:01]  a"}));
    EXPECT_EQ(dlg.windowTitle(), "Velmira Mixer - evening.velmira");
    EXPECT_TRUE(messages.shown.empty());
}

// Several entries are selected as in a file list; Up, Down, Delete and a drag take them
// together; an entry whose file went is struck through and says so.
TEST_F(MainWindow, SelectedEntriesMoveAndGoTogether)
{
    Add({WriteWav("a.wav", 44100), WriteWav("b.wav", 44100 * 2), WriteWav("c.wav", 44100 * 3),
         WriteWav("d.wav", 44100 * 4), WriteWav("e.wav", 44100 * 5)});
    const auto order = [this] {
        QString letters;
        for (int i = 0; i < List()->count(); ++i)
            letters += QFileInfo(List()->EntryPath(i)).baseName();
        return letters;
    };
    struct Step
    {
        std::vector<int> select;
        int command; // 0: the Delete key
        QString order;
        std::vector<int> selected;
    };
    const Step steps[] = {
        {{1, 3}, CMixerDlg::ID_UP, "badce", {0, 2}},
        {{0, 2}, CMixerDlg::ID_UP, "badce", {0, 2}}, // the first cannot go higher: none moves
        {{0, 2}, CMixerDlg::ID_DOWN, "abcde", {1, 3}},
        {{3, 4}, CMixerDlg::ID_DOWN, "abcde", {3, 4}},
        {{1, 2}, 0, "ade", {0}},
    };
    for (const Step& step : steps) {
        List()->SelectRows(step.select);
        if (step.command == 0) {
            List()->setFocus();
            QTest::keyClick(List(), Qt::Key_Delete);
        } else {
            Click(step.command);
        }
        EXPECT_EQ(order().toStdString(), step.order.toStdString());
        EXPECT_EQ(List()->SelectedRows(), step.selected) << step.order.toStdString();
    }
    EXPECT_EQ(Text(1020), "00:00:10"); // 1 + 4 + 5 s, shorter than the fade
    EXPECT_EQ(List()->item(2, PlaylistTable::kNumber)->text(), "3") << "numbered afresh";

    // Rows a and d dragged into the lower half of e's row go after it.
    Add({WriteWav("f.wav", 44100)});
    List()->SelectRows({0, 1});
    const QModelIndexList dragged = List()->selectionModel()->selectedIndexes();
    std::unique_ptr<QMimeData> data(List()->model()->mimeData(dragged));
    const QRect last = List()->visualRect(List()->model()->index(2, 0));
    const QPointF at(last.center().x(), last.bottom() - 1);
    // As a drag delivers them: the drop goes to the widget that took the drag's entry.
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(List()->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at.toPoint(), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(List()->viewport(), &move);
    QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(List()->viewport(), &drop);
    EXPECT_EQ(order().toStdString(), "eadf");
    EXPECT_EQ(List()->SelectedRows(), (std::vector<int>{1, 2}));

    // A file gone: its row is struck through, its tip says so, the mix keeps it.
    std::filesystem::remove(dir.Path("d.wav"));
    List()->RecheckFiles();
    EXPECT_TRUE(List()->IsMissing(2));
    EXPECT_FALSE(List()->IsMissing(1));
    EXPECT_TRUE(List()->item(2, PlaylistTable::kTitle)->font().strikeOut());
    EXPECT_TRUE(List()->item(2, PlaylistTable::kTitle)->toolTip().endsWith("File not found"));
    EXPECT_EQ(List()->item(1, PlaylistTable::kTitle)->toolTip(),
              QString::fromStdString(dir.Path("a.wav")));
    EXPECT_EQ(List()->count(), 4);
}

TEST_F(MainWindow, DeleteClearUpAndDownFollowTheSelectionRules)
{
    Add({WriteWav("a.wav", 44100), WriteWav("b.wav", 44100 * 2), WriteWav("c.wav", 44100 * 3),
         WriteWav("d.wav", 44100 * 4)});
    ASSERT_EQ(Selected(), 3);
    // Entries shorter than the fade of 10 s join without a cross-fade.
    EXPECT_EQ(Text(1020), "00:00:10");

    struct Step
    {
        int select; // row to select first, -1 to clear the selection, -2 to keep it
        int command;
        QString order;
        int selected;
        QString length;
    };
    const Step steps[] = {
        {-2, CMixerDlg::ID_DELETE, "abc", 2, "00:00:06"},
        {0, CMixerDlg::ID_DELETE, "bc", 0, "00:00:05"},
        {-2, CMixerDlg::ID_UP, "bc", 0, "00:00:05"},
        {-2, CMixerDlg::ID_DOWN, "cb", 1, "00:00:05"},
        {-2, CMixerDlg::ID_DOWN, "cb", 1, "00:00:05"},
        {-2, CMixerDlg::ID_UP, "bc", 0, "00:00:05"},
        {-1, CMixerDlg::ID_UP, "bc", -1, "00:00:05"},
        {-1, CMixerDlg::ID_DOWN, "bc", -1, "00:00:05"},
        {-1, CMixerDlg::ID_DELETE, "bc", -1, "00:00:05"},
        {1, CMixerDlg::ID_DELETE, "b", 0, "00:00:02"},
        {-2, CMixerDlg::ID_DELETE, "", -1, "00:00:00"},
    };
    for (const Step& step : steps) {
        if (step.select >= 0)
            List()->SelectRows({step.select});
        else if (step.select == -1)
            List()->clearSelection();
        Click(step.command);
        QString order;
        for (int i = 0; i < List()->count(); ++i) {
            const QString path = List()->EntryPath(i);
            order += QFileInfo(path).baseName();
            // The text and the path move together.
            EXPECT_TRUE(List()->EntryText(i).endsWith(QFileInfo(path).baseName()));
        }
        EXPECT_EQ(order, step.order) << step.command;
        EXPECT_EQ(Selected(), step.selected) << step.command << " " << order.toStdString();
        EXPECT_EQ(Text(1020), step.length) << step.command << " " << order.toStdString();
    }
    EXPECT_EQ(Text(1021), "0 MB");

    Add({QString::fromStdString(dir.Path("a.wav")), QString::fromStdString(dir.Path("b.wav"))});
    Click(CMixerDlg::ID_CLEAR);
    EXPECT_EQ(List()->count(), 0);
    EXPECT_EQ(Text(1020), "00:00:00");
    EXPECT_EQ(Text(1021), "0 MB");
    EXPECT_EQ(dlg.GetTotalSeconds(), 0);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MainWindow, LengthAndSpaceReadoutsFollowThePlaylistAndTheFade)
{
    Add({SparseWav("one.wav", 180), SparseWav("two.wav", 180)});
    EXPECT_EQ(Text(1020), "00:05:50");
    EXPECT_EQ(Text(1021), "58 MB");
    EXPECT_EQ(dlg.GetTotalSeconds(), 350);

    // The fade slider changes the readouts at once.
    Key(1069, Qt::Key_Home);
    EXPECT_EQ(Text(1070), "0 seconds");
    EXPECT_EQ(Text(1020), "00:06:00");
    Key(1069, Qt::Key_End);
    EXPECT_EQ(Text(1070), "20 seconds");
    EXPECT_EQ(Text(1020), "00:05:40");
    EXPECT_EQ(dlg.GetTotalSeconds(), 340);

    struct Case
    {
        int seconds;
        const char* length;
        const char* space;
    };
    const Case cases[] = {
        {5944, "01:39:04", "999 MB"}, {5945, "01:39:05", "1.0 GB"}, {14400, "04:00:00", "2.4 GB"}};
    for (const Case& c : cases) {
        Click(CMixerDlg::ID_CLEAR);
        Add({SparseWav("long" + std::to_string(c.seconds) + ".wav", c.seconds)});
        EXPECT_EQ(Text(1020), c.length);
        EXPECT_EQ(Text(1021), c.space) << c.seconds;
    }
    // An encoded output takes its bitrate times the length: 160 kbit/s for four hours of Opus
    // (274.7 MB), 190 kbit/s of MP3 (326.2 MB); the WAV's exact size again for WAV.
    const QString folder = QString::fromStdString(dir.Root().string());
    const std::pair<const char*, const char*> outputs[] = {
        {"night.opus", "274 MB"}, {"night.mp3", "326 MB"}, {"night.wav", "2.4 GB"}};
    for (const auto& [name, space] : outputs) {
        files.Push({folder + "/" + name});
        Click(CMixerDlg::ID_OUTPUT);
        EXPECT_EQ(Text(1021), space) << name;
    }
}

// The curve editor is drawn over the playlist's music: an entry's mark follows the fade, and
// an empty playlist leaves the editor exactly as it was.
TEST_F(MainWindow, CurveEditorShowsThePlaylistAndTheFade)
{
    auto* graph = dlg.findChild<CGraphDlg*>();
    ASSERT_NE(graph, nullptr);
    const QImage empty = graph->grab().toImage();
    Add({SparseWav("one.wav", 180), SparseWav("two.wav", 180)});
    const CGraphDlg::Rect& plot = graph->Plot();
    const auto pixelOf = [&](int seconds, int total) {
        return QPoint(plot.left + (plot.right - plot.left) * seconds / total,
                      (plot.top + plot.bottom) / 2);
    };
    EXPECT_EQ(graph->TitleAt(pixelOf(170, 350)), "two"); // the default fade, 10 s
    QTest::mouseMove(graph, pixelOf(175, 350));
    EXPECT_TRUE(Text(1068).startsWith("00:02:5")) << Text(1068).toStdString();
    EXPECT_TRUE(Text(1068).endsWith(" Hz beat")) << Text(1068).toStdString();
    // The readout holds the time whole, centred where it was.
    auto* readout = qobject_cast<QLabel*>(dlg.GetDlgItem(1068));
    EXPECT_GE(readout->contentsRect().width(),
              readout->fontMetrics().horizontalAdvance("30.0 Hz pulse"));
    EXPECT_NEAR(readout->geometry().center().x(),
                FindDialogTemplate(kDialogMain)->FindControl(1068)->PixelRect().center().x(), 1);

    Key(1069, Qt::Key_Home);
    EXPECT_EQ(graph->TitleAt(pixelOf(180, 360)), "two");
    EXPECT_EQ(graph->TitleAt(pixelOf(170, 360)), "");

    Click(CMixerDlg::ID_CLEAR);
    EXPECT_EQ(graph->grab().toImage(), empty);
}

TEST_F(MainWindow, SliderModeFlattensTheCurveAndRestoreBringsTheGraphBack)
{
    auto* graph = dlg.findChild<CGraphDlg*>();
    ASSERT_NE(graph, nullptr);
    ClickBox(1010);
    EXPECT_TRUE(Slider(1067)->isVisible());
    EXPECT_FALSE(graph->isEnabled());
    std::vector<CurvePoint> curve = Curve();
    ASSERT_EQ(curve.size(), 2u);
    EXPECT_DOUBLE_EQ(curve[0].y, 4 * 0.03333333333333333);
    EXPECT_DOUBLE_EQ(curve[1].y, 4 * 0.03333333333333333);

    Key(1067, Qt::Key_Home);
    EXPECT_EQ(Text(1068), "0 Hz");
    curve = Curve();
    ASSERT_EQ(curve.size(), 2u);
    EXPECT_EQ(curve[0].y, 0.0);
    EXPECT_EQ(curve[1].y, 0.0);
    Key(1067, Qt::Key_Right);

    // Graph after Slider keeps the flat line and hides the slider and its beat.
    ClickBox(1011);
    EXPECT_FALSE(Slider(1067)->isVisible());
    EXPECT_EQ(Text(1068), "");
    EXPECT_TRUE(graph->isEnabled());
    curve = Curve();
    ASSERT_EQ(curve.size(), 2u);
    EXPECT_DOUBLE_EQ(curve[0].y, 1 * 0.03333333333333333);
    EXPECT_DOUBLE_EQ(curve[1].x, 1.0);

    ClickBox(1010);
    Click(CMixerDlg::ID_RESTORE);
    ExpectDefaults();
    EXPECT_TRUE(graph->isEnabled());
}

TEST_F(MainWindow, StartWithoutOutputOpensTheSaveDialog)
{
    Add({WriteWav("a.wav", 44100)});
    bool mixingShown = false;
    Poller watch([&] {
        mixingShown = mixingShown || uitest::FindWindow<CMixingDlg>() != nullptr;
        return false;
    });
    // Cancelled: nothing is mixed and nothing more is said.
    files.requests.clear();
    Click(CMixerDlg::ID_START);
    QTest::qWait(20);
    EXPECT_FALSE(mixingShown);
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].mode, CFileDialog::Mode::Save);
    EXPECT_TRUE(messages.shown.empty());

    // Chosen: the output is named and the mix starts.
    files.Push({QString::fromStdString(dir.Path("chosen.wav"))});
    Click(CMixerDlg::ID_START);
    EXPECT_EQ(Text(1117), "chosen.wav");
    EXPECT_EQ(messages.Texts(), std::vector<QString>({Str(IDS_MIX_COMPLETED)}));
    EXPECT_TRUE(std::filesystem::exists(dir.Path("chosen.wav")));
}

// A mix with no music (no entry, or entries that hold no frame) is refused before the mixing
// window opens: the output file stays as it was.
TEST_F(MainWindow, StartWithNoMusicIsRefusedAndTheOutputKept)
{
    const std::string output = dir.Path("out.wav");
    const fixture::Bytes before(1000, 7);
    fixture::WriteBytes(output, before);
    files.Push({QString::fromStdString(output)});
    Click(CMixerDlg::ID_OUTPUT);
    bool mixingShown = false;
    Poller watch([&] {
        mixingShown = mixingShown || uitest::FindWindow<CMixingDlg>() != nullptr;
        return false;
    });
    Click(CMixerDlg::ID_START);
    Add({QString::fromStdString(dir.Write("empty.wav", fixture::BuildWav(2, 44100, 16, {})))});
    ASSERT_EQ(Entries(), QStringList({"[00:00:00]  empty"}));
    Click(CMixerDlg::ID_START);
    QTest::qWait(20);
    EXPECT_FALSE(mixingShown);
    EXPECT_EQ(messages.Texts(), std::vector<QString>({Str(IDS_NO_MUSIC), Str(IDS_NO_MUSIC)}));
    EXPECT_TRUE(fixture::ReadBytes(output) == before);
}

// A pipe chosen as music is refused at once, never waited on.
TEST_F(MainWindow, APipeIsRefusedAsNotARegularFile)
{
    const std::string fifo = dir.Path("fifo.wav");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Add({QString::fromStdString(fifo)});
    EXPECT_TRUE(Entries().isEmpty());
    EXPECT_EQ(messages.Texts(), std::vector<QString>({QString::fromStdString(RefusedFileMessage(
                                    fifo, {SourceError::NotRegularFile, {}, 0}))}));
}

TEST_F(MainWindow, OutputNameRules)
{
    const QString folder = QString::fromStdString(dir.Root().string());
    struct Case
    {
        QString chosen; // what the dialog returns; empty: cancelled
        QString path;
        QString shown;
        QString filter = QString(); // the filter chosen with it; empty: the first
    };
    const Case cases[] = {
        {folder + "/MIX.WAV", folder + "/MIX.WAV", "MIX.WAV"},
        {folder + "/Take.Flac", folder + "/Take.Flac", "Take.Flac"},
        {folder + "/song.mp3", folder + "/song.mp3", "song.mp3"},
        {folder + "/song", folder + "/song.wav", "song.wav"},
        {folder + "/my.mix.wav", folder + "/my.mix.wav", "my.mix.wav"},
        {"/tmp/a.wav.d/take", "/tmp/a.wav.d/take.wav", "take.wav"},
        {"", "/tmp/a.wav.d/take.wav", "take.wav"},
        {folder + "/night.flac", folder + "/night.flac", "night.flac"},
        {folder + "/NIGHT.Flac", folder + "/NIGHT.Flac", "NIGHT.Flac"},
        {folder + "/night.flac.mp3", folder + "/night.flac.mp3", "night.flac.mp3"},
        {folder + "/late.OPUS", folder + "/late.OPUS", "late.OPUS", "MP3 (*.mp3)"},
        {folder + "/late.m4a", folder + "/late.m4a", "late.m4a"},
        {folder + "/late.ogg", folder + "/late.ogg", "late.ogg"},
        // A name that ends in none of the formats gets the chosen filter's extension.
        {folder + "/take.v2", folder + "/take.v2.opus", "take.v2.opus", "Opus (*.opus)"},
        {folder + "/take.aiff", folder + "/take.aiff.m4a", "take.aiff.m4a", "AAC in M4A (*.m4a)"},
        {folder + "/take.mp", folder + "/take.mp.wav", "take.mp.wav"},
    };
    for (const Case& c : cases) {
        files.Push(c.chosen.isEmpty() ? QStringList() : QStringList{c.chosen}, c.filter);
        Click(CMixerDlg::ID_OUTPUT);
        EXPECT_EQ(dlg.GetOutputPath(), c.path) << c.chosen.toStdString();
        // The field shows the file's name with the ending that tells its format; its tip
        // the folder.
        EXPECT_EQ(Text(1117), c.shown) << c.chosen.toStdString();
        EXPECT_EQ(dlg.GetDlgItem(1117)->toolTip(), QFileInfo(c.path).path())
            << c.chosen.toStdString();
    }
    ASSERT_FALSE(files.requests.empty());
    EXPECT_EQ(files.requests[0].mode, CFileDialog::Mode::Save);
    EXPECT_EQ(files.requests[0].defaultSuffix, "wav");
    EXPECT_EQ(files.requests[0].initialName, "mix.wav");
}

// The save dialog offers the mix's name with its format's ending, in a folder the output can
// be written to: the output's own, else the last one chosen, else the music folder, never the
// folder the music was added from.
TEST_F(MainWindow, OutputDialogStartsWithTheMixNameInAFolderForOutputs)
{
    QSettings(QStringLiteral("velmira"), QStringLiteral("window"))
        .remove(QStringLiteral("dialogs/outputFolder"));
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    const QString first = QFileInfo(music).isDir() ? music : QDir::homePath();
    std::filesystem::create_directories(dir.Path("in"));
    std::filesystem::create_directories(dir.Path("out"));
    const QString in = QString::fromStdString(dir.Path("in"));
    const QString out = QString::fromStdString(dir.Path("out"));
    Add({QString::fromStdString(dir.Write("in/a.wav", fixture::BuildPatternWav(44100)))});
    ASSERT_EQ(QDir::currentPath(), in);

    const auto choose = [&](const QString& chosen, const QString& filter = QString()) {
        files.Push(chosen.isEmpty() ? QStringList() : QStringList{chosen}, filter);
        Click(CMixerDlg::ID_OUTPUT);
        return files.requests.back();
    };
    CFileDialog::Request asked = choose(QString());
    EXPECT_EQ(asked.initialName, "mix.wav");
    EXPECT_EQ(asked.folder, first);
    EXPECT_EQ(asked.initialFilter, "WAV (*.wav)");

    choose(out + "/night.flac");
    asked = choose(QString());
    EXPECT_EQ(asked.initialName, "night.flac");
    EXPECT_EQ(asked.folder, out);
    EXPECT_EQ(asked.initialFilter, "FLAC (*.flac)");
    EXPECT_EQ(asked.defaultSuffix, "flac");

    // A new mix has no output: the last folder chosen, and the name of the mix once saved.
    Click(CMixerDlg::ID_NEW);
    asked = choose(QString());
    EXPECT_EQ(asked.folder, out);
    EXPECT_EQ(asked.initialName, "mix.wav");
    files.Push({QString::fromStdString(dir.Path("evening.velmira"))});
    Click(CMixerDlg::ID_SAVE_AS);
    EXPECT_EQ(choose(QString()).initialName, "evening.wav");
    EXPECT_NE(asked.folder, in);
}

TEST_F(MainWindow, RealSaveDialogKeepsTheTypedExtensionAndAsksBeforeReplacing)
{
    CFileDialog::SetAnswerer({});
    const QString folder = QString::fromStdString(dir.Root().string());
    WriteWav("old.wav", 10);

    // Types a name into the dialog and accepts it; answers Yes if asked to replace.
    const auto chooseOutput = [&](const QString& typed) {
        bool replaceAsked = false;
        Poller replace([&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return false;
            replaceAsked = true;
            box->button(QMessageBox::Yes)->click();
            return true;
        });
        Poller answer([&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return false;
            EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
            EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
            EXPECT_EQ(dialog->nameFilters(),
                      QStringList({"WAV (*.wav)", "FLAC (*.flac)", "MP3 (*.mp3)",
                                   "Ogg Vorbis (*.ogg)", "Opus (*.opus)", "AAC in M4A (*.m4a)"}));
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            // The name it has, or the mix's name at first, in the folder of the output.
            EXPECT_EQ(edit->text(), dlg.GetOutputPath().isEmpty()
                                        ? QStringLiteral("mix.wav")
                                        : QFileInfo(dlg.GetOutputPath()).fileName());
            if (!dlg.GetOutputPath().isEmpty()) {
                EXPECT_EQ(dialog->directory().absolutePath(),
                          QFileInfo(dlg.GetOutputPath()).absolutePath());
            }
            edit->setText(typed);
            QTest::keyClick(edit, Qt::Key_Return);
            return true;
        });
        Click(CMixerDlg::ID_OUTPUT);
        return replaceAsked;
    };

    EXPECT_FALSE(chooseOutput(folder + "/MIX.WAV"));
    EXPECT_EQ(dlg.GetOutputPath(), folder + "/MIX.WAV");
    EXPECT_EQ(Text(1117), "MIX.WAV");

    EXPECT_TRUE(chooseOutput(folder + "/old"));
    EXPECT_EQ(dlg.GetOutputPath(), folder + "/old.wav");
    EXPECT_EQ(Text(1117), "old.wav");

    // The filter chosen gives a name without a format's extension its extension: a bare name
    // through the dialog, any other through the window.
    const auto chooseWithFilter = [&](int filter, const QString& typed) {
        Poller answer([&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return false;
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            EXPECT_NE(types, nullptr);
            if (types != nullptr) { // as a user's choice in the list of types
                types->setCurrentIndex(filter);
                emit types->activated(filter);
                emit types->textActivated(types->itemText(filter));
            }
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            edit->setText(typed);
            QTest::keyClick(edit, Qt::Key_Return);
            return true;
        });
        Click(CMixerDlg::ID_OUTPUT);
    };
    chooseWithFilter(1, folder + "/night");
    EXPECT_EQ(dlg.GetOutputPath(), folder + "/night.flac") << dlg.GetOutputPath().toStdString();
    EXPECT_EQ(Text(1117), "night.flac");
    chooseWithFilter(4, folder + "/late.v2");
    EXPECT_EQ(dlg.GetOutputPath(), folder + "/late.v2.opus") << dlg.GetOutputPath().toStdString();
    chooseWithFilter(2, folder + "/late");
    EXPECT_EQ(dlg.GetOutputPath(), folder + "/late.mp3") << dlg.GetOutputPath().toStdString();
}

TEST_F(MainWindow, AFileUnderTheLongerOutputNameIsReplacedOnlyWhenTheUserSaysSo)
{
    const QString folder = QString::fromStdString(dir.Root().string());
    const QString existing = WriteWav("take.aiff.wav", 10);
    const fixture::Bytes before = fixture::ReadBytes(existing.toStdString());
    files.Push({folder + "/first.wav"});
    Click(CMixerDlg::ID_OUTPUT);

    // "take.aiff" becomes "take.aiff.wav", which the dialog never asked about.
    for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        messages.SetAnswer(answer);
        files.Push({folder + "/take.aiff"});
        Click(CMixerDlg::ID_OUTPUT);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].kind, MessageKind::Question);
        EXPECT_EQ(messages.shown[0].text, Str(IDS_CONFIRM_REPLACE).arg(existing));
        EXPECT_TRUE(messages.shown[0].text.contains(existing));
        const bool replace = answer == MessageAnswer::Yes;
        EXPECT_EQ(dlg.GetOutputPath(), replace ? existing : folder + "/first.wav");
        EXPECT_EQ(Text(1117), replace ? "take.aiff.wav" : "first.wav");
        messages.shown.clear();
    }
    // Nothing to ask when nothing is there under the longer name.
    files.Push({folder + "/new.aiff"});
    Click(CMixerDlg::ID_OUTPUT);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(dlg.GetOutputPath(), folder + "/new.aiff.wav");
    // Choosing a name writes nothing.
    EXPECT_EQ(fixture::ReadBytes(existing.toStdString()), before);
}

TEST_F(MainWindow, FileDialogsOpenWithEveryColumnWhole)
{
    CFileDialog::SetAnswerer({});
    // A name as long as a track's often is: artist and title.
    WriteWav("01 - A Musician - A Track With A Longer Title.wav", 10);
    for (const int command : {int{CMixerDlg::ID_ADD}, int{CMixerDlg::ID_OUTPUT}}) {
        SCOPED_TRACE(command);
        bool seen = false;
        int polls = 0;
        Poller look([&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return false;
            auto* list = dialog->findChild<QTreeView*>("treeView");
            // The folder is listed in the background; give it time to fill the list.
            if (list->model()->rowCount(list->rootIndex()) == 0 && ++polls < 400)
                return false;
            seen = true;
            // It fits the smallest screen the program runs on.
            EXPECT_LE(dialog->width(), 800);
            EXPECT_LE(dialog->height(), 600);
            const QHeaderView* header = list->header();
            for (int i = 0; i < header->count(); ++i) {
                if (header->isSectionHidden(i))
                    continue;
                EXPECT_GE(header->sectionSize(i), header->sectionSizeHint(i)) << i;
                EXPECT_GE(header->sectionSize(i),
                          static_cast<QAbstractItemView*>(list)->sizeHintForColumn(i))
                    << i;
            }
            EXPECT_LE(header->length(), list->viewport()->width());
            dialog->reject();
            return true;
        });
        Click(command);
        EXPECT_TRUE(seen);
    }
}

TEST_F(MainWindow, UserGuideWithoutAProgramForPdfsSaysWhereTheGuideIs)
{
    // Offscreen, the desktop has no program to open any document.
    Click(CMixerDlg::ID_GUIDE);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Warning);
    EXPECT_TRUE(messages.shown[0].text.contains(QString::fromStdString(GetInstallPath()) +
                                                "/Velmira Mixer - User's Guide.pdf"))
        << messages.shown[0].text.toStdString();
}

// With every slider at either end, the longest mix the window takes and a long output name,
// every text on the window shows whole (the output name ends in an ellipsis) and no control
// covers any part of another.
TEST_F(MainWindow, EveryTextShowsWholeAndNoControlCoversAnother)
{
    const QString name = "an output name far too long for the field of the main window";
    Add({SparseWav("long1.wav", 12600), SparseWav("long2.wav", 12600)});
    files.Push({QString::fromStdString(dir.Path(name.toStdString() + ".wav"))});
    Click(CMixerDlg::ID_OUTPUT);
    ClickBox(1010); // shows the flat-beat slider

    const auto expectClean = [&](const std::string& when) {
        SCOPED_TRACE(when);
        const QList<QWidget*> controls = dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        const auto nameOf = [](const QWidget* control) {
            if (const auto* label = qobject_cast<const QLabel*>(control))
                return control->objectName().toStdString() + " \"" + label->text().toStdString() +
                       "\"";
            return control->objectName().toStdString();
        };
        for (QWidget* control : controls) {
            if (!control->isVisible())
                continue;
            if (auto* eliding = dynamic_cast<ElidingLabel*>(control)) {
                const QString shown = eliding->ShownText();
                EXPECT_LE(eliding->fontMetrics().horizontalAdvance(shown),
                          eliding->contentsRect().width());
                if (shown != eliding->text()) {
                    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
                    EXPECT_TRUE(eliding->text().startsWith(shown.chopped(1)));
                }
            } else if (auto* label = qobject_cast<QLabel*>(control)) {
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                          label->contentsRect().width())
                    << nameOf(control);
                // A label stands left of its control in its row (a slider's readout may stand
                // between them), or just above it.
                if (const QWidget* buddy = label->buddy()) {
                    const QRect at = label->geometry();
                    const QRect of = buddy->geometry();
                    const bool inRow = at.bottom() >= of.top() && at.top() <= of.bottom() &&
                                       of.left() > at.right() && of.left() - at.right() <= 120;
                    const bool above = at.right() >= of.left() && at.left() <= of.right() &&
                                       of.top() > at.bottom() && of.top() - at.bottom() <= 8;
                    EXPECT_TRUE(inRow || above) << nameOf(control) << " and " << nameOf(buddy);
                }
            } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                EXPECT_LE(button->sizeHint().width(), button->width()) << nameOf(control);
            } else if (control == dlg.GetDlgItem(IDC_TONE_FORM)) {
                // The tone chooser is wide enough for its longest form.
                EXPECT_LE(control->sizeHint().width(), control->width());
            }
            for (QWidget* other : controls) {
                if (other != control && other->isVisible()) {
                    EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                        << nameOf(control) << " and " << nameOf(other);
                }
            }
        }
    };
    ASSERT_EQ(Text(1117), name + ".wav");
    expectClean("as chosen");
    for (const int id : {1069, 1065, 1075, 1071, 1067}) {
        for (const Qt::Key key : {Qt::Key_Home, Qt::Key_End}) {
            Key(id, key);
            expectClean(std::to_string(id) +
                        (key == Qt::Key_Home ? " at its minimum" : " at its maximum"));
        }
    }
    dlg.resize(1500, 950);
    expectClean("at 1500x950");
}

// Set VELMIRA_WINDOW_SHOT to a file name to keep the picture of the window at its least size,
// to compare a change of the window's code with the window before it (cmp): the free space,
// which changes from run to run, reads a fixed text there.
TEST_F(MainWindow, TheWindowGrowsIntoThePlaylistAndTheCurveAndKeepsItsPlace)
{
    const QSize base = FindDialogTemplate(kDialogMain)->PixelSize();
    EXPECT_EQ(dlg.minimumSize(), base);
    EXPECT_EQ(dlg.size(), base);
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowMaximizeButtonHint);
    const QImage baseLook = dlg.grab().toImage();
    const QByteArray shot = qgetenv("VELMIRA_WINDOW_SHOT");
    if (!shot.isEmpty()) {
        auto* freeSpace = qobject_cast<QLabel*>(dlg.GetDlgItem(IDC_FREE_SPACE));
        const QString measured = freeSpace->text();
        freeSpace->setText(QStringLiteral("100.0 GB"));
        EXPECT_TRUE(dlg.grab().toImage().save(QString::fromLocal8Bit(shot)));
        freeSpace->setText(measured);
    }
    std::map<QWidget*, QRect> baseRects;
    for (QWidget* control : dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        baseRects[control] = control->geometry();
    auto* graph = dlg.findChild<CGraphDlg*>();
    const int basePlotWidth = graph->Plot().right - graph->Plot().left;

    dlg.resize(1500, 950);
    const QImage grown = dlg.grab().toImage();
    const int dx = 1500 - base.width();
    const int dy = 950 - base.height();
    EXPECT_GE(graph->Plot().right - graph->Plot().left, 900);
    EXPECT_GE(graph->Plot().bottom - graph->Plot().top, 300);
    EXPECT_GT(graph->Plot().right - graph->Plot().left, basePlotWidth);
    EXPECT_EQ(List()->width(), baseRects[List()].width() + dx);
    EXPECT_EQ(List()->height(), baseRects[List()].height() + dy / 3);
    // The mix's commands stay put; the playlist's and the output's buttons and the carrier
    // panel keep their size and move with the right edge (the carrier also below the playlist).
    for (const int id : {CMixerDlg::ID_START, CMixerDlg::ID_GUIDE, CMixerDlg::ID_SAVE_AS})
        EXPECT_EQ(dlg.GetDlgItem(id)->geometry(), baseRects[dlg.GetDlgItem(id)]) << id;
    for (const int id : {CMixerDlg::ID_ADD, CMixerDlg::ID_DOWN, CMixerDlg::ID_OUTPUT})
        EXPECT_EQ(dlg.GetDlgItem(id)->geometry(), baseRects[dlg.GetDlgItem(id)].translated(dx, 0))
            << id;
    for (const int id : {IDC_CARRIER, IDC_PRESET})
        EXPECT_EQ(dlg.GetDlgItem(id)->geometry(),
                  baseRects[dlg.GetDlgItem(id)].translated(dx, dy / 3))
            << id;
    // The curve editor also takes the empty strip under the bottom panels, down to a margin
    // as wide as the side ones.
    const int strip = 30;
    EXPECT_EQ(graph->geometry().bottom(), baseRects[graph].bottom() + dy + strip);
    EXPECT_EQ(grown.pixel(4, 950 - 4), baseLook.pixel(4, base.height() - 4)) << "background";
    // The output and carrier panels spread their rows over the height they gain, each row
    // moving by whole steps, the rows about twice as far apart as at the base size at most.
    for (const std::vector<int>& rows :
         {std::vector<int>{IDC_OUTPUT_NAME, IDC_FADE, IDC_LENGTH, IDC_REQUIRED_SPACE,
                           IDC_FREE_SPACE, IDC_LOUDNESS, IDC_VERIFY},
          std::vector<int>{IDC_CARRIER, IDC_HIGH_TONE, IDC_TONE_FORM, IDC_NOISE_LEVEL,
                           IDC_MIN_VOLUME, IDC_DYNAMICS}}) {
        const bool top = rows.front() == IDC_OUTPUT_NAME;
        const int panelShift = top ? 0 : dy / 3;
        const int gained = top ? dy / 3 : dy - dy / 3 + strip;
        int previous = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            QWidget* row = dlg.GetDlgItem(rows[i]);
            const int moved = row->y() - baseRects[row].y() - panelShift;
            EXPECT_EQ(row->x(), baseRects[row].x() + dx) << rows[i];
            EXPECT_GE(moved, previous) << rows[i];
            EXPECT_LE(moved, gained) << rows[i];
            if (i > 0) {
                QWidget* above = dlg.GetDlgItem(rows[i - 1]);
                EXPECT_LE(row->y() - above->y(),
                          2 * (baseRects[row].y() - baseRects[above].y()) + 6)
                    << rows[i] << " drifts away from " << rows[i - 1];
            }
            previous = moved;
        }
        EXPECT_GT(previous, gained / 3) << "the last row moves down with the room";
    }
    // The title band, centred: the same pixels, moved by half the extra width.
    const QRect band(30, 240, 600, 20);
    EXPECT_EQ(grown.copy(band.translated(dx / 2, dy / 3)), baseLook.copy(band));
    // A panel's corner moved with its panel: the output panel's top right.
    EXPECT_EQ(grown.copy(QRect(600, 30, 68, 20).translated(dx, 0)),
              baseLook.copy(QRect(600, 30, 68, 20)));

    // Back at the least size, everything is where it was, to the pixel.
    dlg.resize(base);
    for (const auto& [control, rect] : baseRects)
        EXPECT_EQ(control->geometry(), rect) << control->objectName().toStdString();
    EXPECT_EQ(dlg.grab().toImage(), baseLook);

    // The size and place outlive the window.
    dlg.resize(900, 700);
    dlg.SaveWindowPlace();
    CMixerDlg next;
    next.RestoreWindowPlace();
    EXPECT_EQ(next.size(), QSize(900, 700));

    // The playlist's columns are as wide as what they show; the title takes the room left.
    dlg.resize(1500, 950);
    Add({WriteWav("a.wav", 44100)});
    const QHeaderView* header = List()->horizontalHeader();
    for (const int column :
         {PlaylistTable::kNumber, PlaylistTable::kLength, PlaylistTable::kFormat})
        EXPECT_EQ(header->sectionSize(column),
                  std::max(static_cast<QAbstractItemView*>(List())->sizeHintForColumn(column),
                           header->sectionSizeHint(column)))
            << column;
    EXPECT_EQ(header->length(), List()->viewport()->width());
    EXPECT_GT(header->sectionSize(PlaylistTable::kTitle),
              header->sectionSize(PlaylistTable::kFormat));
}

// The first time, the window opens at two thirds of the screen's free area, within its least
// and a largest size; after that at the size it was left at.
TEST(WindowLayoutSize, FirstSizeIsTwoThirdsOfTheScreenWithinLimits)
{
    const QSize base(672, 496);
    const struct
    {
        QSize available;
        QSize first;
    } cases[] = {
        {{1920, 1050}, {1280, 700}},  {{800, 600}, {672, 496}},    {{1366, 738}, {910, 496}},
        {{3840, 2110}, {1600, 1000}}, {{2560, 1400}, {1600, 933}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowLayout::FirstSize(c.available, base), c.first)
            << c.available.width() << "x" << c.available.height();
}

TEST_F(MainWindow, FirstRunOpensAtTwoThirdsOfTheScreenThenAtTheSizeKept)
{
    QSettings(QStringLiteral("velmira"), QStringLiteral("window")).remove(QStringLiteral("main"));
    CMixerDlg first;
    first.RestoreWindowPlace();
    const QSize available = first.screen()->availableGeometry().size();
    EXPECT_EQ(first.size(),
              WindowLayout::FirstSize(available, FindDialogTemplate(kDialogMain)->PixelSize()));
    first.resize(700, 520);
    first.SaveWindowPlace();
    CMixerDlg next;
    next.RestoreWindowPlace();
    EXPECT_EQ(next.size(), QSize(700, 520));
}

TEST_F(MainWindow, StartRefusesAnOutputThatIsAnInputAndAMixTooLongForWav)
{
    const QString input = WriteWav("in.wav", 44100);
    const fixture::Bytes before = fixture::ReadBytes(input.toStdString());
    Add({input});
    files.Push({QString::fromStdString(dir.Path("sub/../in.wav"))});
    std::filesystem::create_directory(dir.Path("sub"));
    Click(CMixerDlg::ID_OUTPUT);
    Click(CMixerDlg::ID_START);
    EXPECT_EQ(messages.Texts(), std::vector<QString>({Str(IDS_OUTPUT_IS_INPUT)}));
    EXPECT_EQ(fixture::ReadBytes(input.toStdString()), before);

    // Two entries of 12 h 30 min: 25 hours are more than the longest mix.
    Click(CMixerDlg::ID_CLEAR);
    Key(1069, Qt::Key_Home);
    Add({SparseWav("long1.wav", 45000), SparseWav("long2.wav", 45000)});
    files.Push({QString::fromStdString(dir.Path("out.wav"))});
    Click(CMixerDlg::ID_OUTPUT);
    EXPECT_EQ(Text(1020), "25:00:00");
    Click(CMixerDlg::ID_START);
    EXPECT_EQ(messages.Texts().back(), Str(IDS_MIX_TOO_LONG));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("out.wav")));
}

// The name assistive technology reads. On Linux Qt names a chooser by its current item (its
// own name reaching AT-SPI through its label) and the name set for it is the widget's.
QString AccessibleName(QAccessibleInterface* accessible)
{
    if (accessible == nullptr)
        return QString();
    if (accessible->role() == QAccessible::ComboBox)
        return static_cast<QWidget*>(accessible->object())->accessibleName();
    return accessible->text(QAccessible::Name);
}

QString AccessibleName(QWidget* widget)
{
    return AccessibleName(QAccessible::queryAccessibleInterface(widget));
}

TEST_F(MainWindow, EscapeAndEnterDoNothingTabWalksTheControlsSpacePresses)
{
    List()->setFocus();
    for (const int id : {1019, 1069, 1035})
        QTest::keyClick(dlg.GetDlgItem(id), Qt::Key_Escape);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), List());

    // Tab goes round every control the user can work, panel by panel, and back to the
    // playlist; the flat beat's slider is hidden in Graph mode, the noise level is off
    // without a noise, and of the beat modes only the checked one is a stop (the arrow keys
    // choose between them). In the curve editor Tab goes from point to point before it leaves.
    QStringList expected = {"Add files",
                            "Delete",
                            "Clear playlist",
                            "Move up",
                            "Move down",
                            "Choose output file",
                            "Fade",
                            "Loudness",
                            "Check the beat after mixing",
                            "Curve lane",
                            "Curve preset",
                            "Play",
                            "Beat curve",
                            "Graph",
                            "Carrier frequency",
                            "Medium tone",
                            "High tone",
                            "Tone",
                            "Noise",
                            "Minimum volume",
                            "Dynamics",
                            "Start",
                            "Restore defaults",
                            "New mix",
                            "Open mix",
                            "Save mix",
                            "Save mix as",
                            "User's guide",
                            "Playlist"};
    const int points = dlg.findChild<CGraphDlg*>()->Curve()->GetCount();
    for (int i = 1; i < points; ++i)
        expected.insert(expected.indexOf("Beat curve"), "Beat curve");
    QStringList walked;
    for (int i = 0; i < expected.size() + 2 && (walked.isEmpty() || walked.back() != "Playlist");
         ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << AccessibleName(QApplication::focusWidget());
    }
    EXPECT_EQ(walked.join(", ").toStdString(), expected.join(", ").toStdString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(AccessibleName(QApplication::focusWidget()), "User's guide");

    // The arrow keys choose the beat mode.
    auto* graphMode = qobject_cast<QRadioButton*>(dlg.GetDlgItem(IDC_GRAPH_MODE));
    graphMode->setFocus();
    QTest::keyClick(graphMode, Qt::Key_Down);
    EXPECT_TRUE(qobject_cast<QRadioButton*>(dlg.GetDlgItem(IDC_SLIDER_MODE))->isChecked());
    EXPECT_TRUE(Slider(IDC_FLAT_BEAT)->isVisible());

    // Space presses the focused check box and command button; the preview keeps Space
    // everywhere else.
    auto* medium = qobject_cast<QCheckBox*>(dlg.GetDlgItem(IDC_MEDIUM_TONE));
    medium->setFocus();
    QTest::keyClick(medium, Qt::Key_Space);
    EXPECT_TRUE(medium->isChecked());
    QWidget* restore = dlg.GetDlgItem(CMixerDlg::ID_RESTORE);
    restore->setFocus();
    QTest::keyClick(restore, Qt::Key_Space);
    EXPECT_FALSE(medium->isChecked());
    ExpectDefaults();
    EXPECT_FALSE(dlg.GetPreview()->IsPlaying());
    EXPECT_TRUE(messages.shown.empty());

    // Enter never ends the program, wherever it is pressed.
    for (QWidget* control :
         {static_cast<QWidget*>(List()), dlg.GetDlgItem(1069), static_cast<QWidget*>(&dlg)}) {
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Return);
        QTest::keyClick(control, Qt::Key_Enter);
        EXPECT_TRUE(dlg.isVisible()) << AccessibleName(control).toStdString();
    }
    EXPECT_TRUE(messages.shown.empty());
}

// Enter on the playlist plays the current entry from its start, where its chapter starts.
TEST_F(MainWindow, EnterOnThePlaylistPlaysTheEntryFromItsStart)
{
    Add({WriteWav("a.wav", 44100 * 30), WriteWav("b.wav", 44100 * 30)});
    ASSERT_EQ(List()->count(), 2);
    List()->setFocus();
    for (const int row : {1, 0}) {
        List()->setCurrentCell(row, 0);
        QTest::keyClick(List(), Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible());
        // 30 s, then 30 s cross-faded by the 10 s fade: the second is heard from 20 s.
        EXPECT_EQ(dlg.GetPreview()->Start(), row == 0 ? 0u : 20u * 44100) << row;
        dlg.GetPreview()->Stop();
    }
}

// Every control a user can work, as a screen reader finds it: name, role and value.
// The text beside a slider or chooser labels it for a screen reader.
TEST_F(MainWindow, LabelsBesideTheControlsAreTheirBuddies)
{
    const struct
    {
        int control;
        const char* label;
    } cases[] = {
        {IDC_FADE, "Fade"},           {IDC_CARRIER, "Frequency"},      {IDC_TONE_FORM, "Tone"},
        {IDC_NOISE, "Noise"},         {IDC_MIN_VOLUME, "Min. volume"}, {IDC_DYNAMICS, "Dynamics"},
        {IDC_PRESET, "Curve preset"}, {IDC_LOUDNESS, "Loudness"},
    };
    for (const auto& c : cases) {
        QAccessibleInterface* control =
            QAccessible::queryAccessibleInterface(dlg.GetDlgItem(c.control));
        ASSERT_NE(control, nullptr) << c.label;
        QStringList labels;
        for (const auto& relation : control->relations(QAccessible::Label))
            labels << relation.first->text(QAccessible::Name);
        EXPECT_EQ(labels, QStringList({c.label})) << c.control;
    }
}

TEST_F(MainWindow, AccessibilityWalkFindsEveryControlNamedWithItsRoleAndValue)
{
    std::map<QString, QAccessibleInterface*> found;
    std::vector<QAccessibleInterface*> unnamed;
    const std::set<QAccessible::Role> interactive = {
        QAccessible::Button,   QAccessible::CheckBox,     QAccessible::RadioButton,
        QAccessible::ComboBox, QAccessible::Slider,       QAccessible::List,
        QAccessible::Chart,    QAccessible::EditableText, QAccessible::SpinBox,
        QAccessible::Table};
    std::vector<QAccessibleInterface*> pending = {QAccessible::queryAccessibleInterface(&dlg)};
    while (!pending.empty()) {
        QAccessibleInterface* node = pending.back();
        pending.pop_back();
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            // The playlist's rows and the choosers' lists are the controls' own parts.
            if (child == nullptr || child->role() == QAccessible::ListItem ||
                child->role() == QAccessible::Row)
                continue;
            if (interactive.count(child->role()) != 0) {
                const QString name = AccessibleName(child);
                if (name.isEmpty())
                    unnamed.push_back(child);
                else
                    found[name] = child;
            }
            if (child->role() != QAccessible::ComboBox && child->role() != QAccessible::List &&
                child->role() != QAccessible::Table)
                pending.push_back(child);
        }
    }
    for (QAccessibleInterface* control : unnamed)
        ADD_FAILURE() << "unnamed control, role " << control->role() << ", object "
                      << control->object()->objectName().toStdString();

    const struct
    {
        const char* name;
        QAccessible::Role role;
        const IntSetting* range; // sliders
    } expected[] = {
        {"Start", QAccessible::Button, nullptr},
        {"Restore defaults", QAccessible::Button, nullptr},
        {"New mix", QAccessible::Button, nullptr},
        {"Open mix", QAccessible::Button, nullptr},
        {"Save mix", QAccessible::Button, nullptr},
        {"Save mix as", QAccessible::Button, nullptr},
        {"User's guide", QAccessible::Button, nullptr},
        {"Add files", QAccessible::Button, nullptr},
        {"Delete", QAccessible::Button, nullptr},
        {"Clear playlist", QAccessible::Button, nullptr},
        {"Move up", QAccessible::Button, nullptr},
        {"Move down", QAccessible::Button, nullptr},
        {"Choose output file", QAccessible::Button, nullptr},
        {"Play", QAccessible::Button, nullptr},
        {"Fade in and out\u2026", QAccessible::Button, nullptr},
        {"Playlist", QAccessible::Table, nullptr},
        {"Fade", QAccessible::Slider, &kFadeSetting},
        {"Carrier frequency", QAccessible::Slider, &kCarrierSetting},
        {"Beat frequency", QAccessible::Slider, &kFlatBeatSetting},
        {"Noise level", QAccessible::Slider, &kNoiseLevelSetting},
        {"Minimum volume", QAccessible::Slider, &kMinVolumeSetting},
        {"Dynamics", QAccessible::Slider, &kDynamicsSetting},
        {"Curve preset", QAccessible::ComboBox, nullptr},
        {"Curve lane", QAccessible::ComboBox, nullptr},
        {"Tone", QAccessible::ComboBox, nullptr},
        {"Noise", QAccessible::ComboBox, nullptr},
        {"Loudness", QAccessible::ComboBox, nullptr},
        {"Graph", QAccessible::RadioButton, nullptr},
        {"Slider", QAccessible::RadioButton, nullptr},
        {"Medium tone", QAccessible::CheckBox, nullptr},
        {"High tone", QAccessible::CheckBox, nullptr},
        {"Check the beat after mixing", QAccessible::CheckBox, nullptr},
        {"Beat curve", QAccessible::Chart, nullptr},
    };
    std::set<QString> names;
    for (const auto& control : expected) {
        names.insert(control.name);
        const auto it = found.find(control.name);
        ASSERT_NE(it, found.end()) << control.name;
        QAccessibleInterface* accessible = it->second;
        EXPECT_EQ(accessible->role(), control.role) << control.name;
        if (control.range != nullptr) {
            QAccessibleValueInterface* value = accessible->valueInterface();
            ASSERT_NE(value, nullptr) << control.name;
            EXPECT_EQ(value->currentValue().toInt(), control.range->defaultValue) << control.name;
            EXPECT_EQ(value->minimumValue().toInt(), control.range->low) << control.name;
            EXPECT_EQ(value->maximumValue().toInt(), control.range->high) << control.name;
        }
    }
    for (const auto& [name, accessible] : found)
        EXPECT_EQ(names.count(name), 1u) << "not in the table: " << name.toStdString();

    // Values as the controls show them; a button's description is its tip.
    EXPECT_EQ(found["Curve preset"]->text(QAccessible::Value), "Default");
    EXPECT_EQ(found["Noise"]->text(QAccessible::Value), Str(IDS_NOISE_OFF));
    EXPECT_EQ(found["Loudness"]->text(QAccessible::Value), Str(IDS_LOUDNESS_AS_MIXED));
    EXPECT_TRUE(found["Graph"]->state().checked);
    EXPECT_FALSE(found["Medium tone"]->state().checked);
    EXPECT_EQ(found["Start"]->text(QAccessible::Description), Str(IDS_TIP_START));
    EXPECT_EQ(found["Fade in and out\u2026"]->text(QAccessible::Description), Str(IDS_TIP_FADES));
    EXPECT_EQ(found["Noise level"]->text(QAccessible::Description), Str(IDS_TIP_NOISE_LEVEL));
    Slider(IDC_CARRIER)->setValue(150);
    EXPECT_EQ(found["Carrier frequency"]->valueInterface()->currentValue().toInt(), 150);

    // The curve's points read as the beat over the mix: shares of it without music, its
    // times with music.
    QAccessibleInterface* curve = found["Beat curve"];
    EXPECT_EQ(curve->text(QAccessible::Description),
              "4 points: 0% 20.0 Hz, 10% 4.0 Hz, 90% 4.0 Hz, 100% 16.0 Hz");
    Add({SparseWav("long.wav", 1000)});
    EXPECT_EQ(curve->text(QAccessible::Description),
              "4 points: 00:00:00 20.0 Hz, 00:01:40 4.0 Hz, 00:15:00 4.0 Hz, 00:16:40 16.0 Hz");
    ClickBox(IDC_SLIDER_MODE);
    EXPECT_TRUE(curve->text(QAccessible::Description).startsWith("2 points: 00:00:00 4.0 Hz"));

    // The window is an application's window under its plain title, not a modal dialog.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&dlg);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "Velmira Mixer");
    EXPECT_FALSE(window->state().modal);
    // The parts around the controls: the output's name, the choosers' lists, the curve's frame
    // and scroll bar.
    EXPECT_EQ(AccessibleName(dlg.GetDlgItem(IDC_OUTPUT_NAME)), "Output file");
    for (const int id : {IDC_PRESET, IDC_LOUDNESS, IDC_TONE_FORM, IDC_NOISE}) {
        auto* chooser = qobject_cast<QComboBox*>(dlg.GetDlgItem(id));
        EXPECT_EQ(AccessibleName(chooser->view()), chooser->accessibleName()) << id;
    }
    auto* graph = dlg.findChild<CGraphDlg*>();
    for (QWidget* part : graph->findChildren<QWidget*>())
        EXPECT_FALSE(AccessibleName(part).isEmpty()) << part->metaObject()->className();
}

// A point chosen with the keys is read out: the readout beside the editor says its beat (a
// screen reader hears it change; the offscreen platform carries no accessibility events).
TEST_F(MainWindow, TheReadoutSaysThePointChosenWithTheKeys)
{
    auto* graph = dlg.findChild<CGraphDlg*>();
    auto* readout = qobject_cast<QLabel*>(dlg.GetDlgItem(IDC_FLAT_BEAT_TEXT));
    graph->setFocus(Qt::TabFocusReason);
    QTest::keyClick(graph, Qt::Key_Tab); // the second point: 4 Hz
    EXPECT_EQ(graph->FocusedPoint(), 1);
    EXPECT_EQ(readout->text(), CurveReadout::Format(-1, 4.0, false));
    // Moved with the keys: the readout follows it.
    const QString before = readout->text();
    QTest::keyClick(graph, Qt::Key_Up);
    EXPECT_NE(readout->text(), before);
}

TEST_F(MainWindow, CloseBoxEndsAtOnce)
{
    dlg.close();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MainWindow, PresetChooserReplacesTheCurveUndoablyAndNamesItUntilItIsEdited)
{
    auto* chooser = qobject_cast<QComboBox*>(dlg.GetDlgItem(IDC_PRESET));
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->toolTip(), Str(IDS_TIP_PRESET));
    EXPECT_EQ(chooser->palette().color(QPalette::Button), res::BaseGrey());
    EXPECT_EQ(chooser->font(), DialogFont());
    for (const QWidget* other : dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other != chooser && other->isVisible()) {
            EXPECT_FALSE(other->geometry().intersects(chooser->geometry()))
                << other->objectName().toStdString();
        }
    }

    const auto pointsOf = [](const char* name) {
        return PresetCurvePoints(*FindCurvePreset(name));
    };
    const auto shows = [&](const char* name) {
        EXPECT_EQ(chooser->currentText().toStdString(), name);
        EXPECT_EQ(Curve(), pointsOf(name)) << name;
    };
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(&dlg, key, modifiers);
    };
    shows("Default");
    chooser->setFocus();
    QTest::keyClick(chooser, Qt::Key_Down);
    shows("Sleep");
    press(Qt::Key_Z, Qt::ControlModifier);
    shows("Default");
    press(Qt::Key_Y, Qt::ControlModifier);
    shows("Sleep");
    press(Qt::Key_Z, Qt::ControlModifier);
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    shows("Sleep");

    // A point added in the editor: the curve is no preset's any more.
    auto* editor = dlg.findChild<CGraphDlg*>();
    QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(100, 30));
    EXPECT_EQ(Curve().size(), pointsOf("Sleep").size() + 1);
    EXPECT_EQ(chooser->currentIndex(), -1);
    EXPECT_EQ(chooser->placeholderText(), Str(IDS_CUSTOM_CURVE));
    press(Qt::Key_Z, Qt::ControlModifier);
    shows("Sleep");

    // The slider's flat beat: no chooser and no undo while it rules the curve, the curve it
    // replaced back with Ctrl+Z afterwards.
    ClickBox(IDC_SLIDER_MODE);
    EXPECT_FALSE(chooser->isEnabled());
    const std::vector<CurvePoint> flat = Curve();
    ASSERT_EQ(flat.size(), 2u);
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Curve(), flat);
    ClickBox(IDC_GRAPH_MODE);
    EXPECT_TRUE(chooser->isEnabled());
    press(Qt::Key_Z, Qt::ControlModifier);
    shows("Sleep");

    // Restore brings the default curve back, and Ctrl+Z the curve it replaced.
    Click(CMixerDlg::ID_RESTORE);
    shows("Default");
    press(Qt::Key_Z, Qt::ControlModifier);
    shows("Sleep");
}

class UrlCatcher : public QObject
{
    Q_OBJECT
public slots:
    void Open(const QUrl& url) { urls.push_back(url); }

public:
    std::vector<QUrl> urls;
};

TEST_F(MainWindow, UserGuideButtonOpensTheGuideFromTheDataFolder)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "Open");
    Click(CMixerDlg::ID_GUIDE);
    QDesktopServices::unsetUrlHandler("file");

    ASSERT_EQ(catcher.urls.size(), 1u);
    const QString path = catcher.urls[0].toLocalFile();
    EXPECT_EQ(path, QString::fromStdString(GetInstallPath()) + "/Velmira Mixer - User's Guide.pdf");
    const fixture::Bytes pdf = fixture::ReadBytes(path.toStdString());
    ASSERT_GT(pdf.size(), 1000u);
    EXPECT_EQ(std::string(pdf.begin(), pdf.begin() + 5), "%PDF-");
    EXPECT_TRUE(messages.shown.empty());
}

} // namespace

#include "MainWindowTest.moc"
