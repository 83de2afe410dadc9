#include "UiTestSupport.h"

#include "engine/model/MixFile.h"
#include "engine/model/RecoveryFile.h"
#include "engine/text/StringTable.h"
#include "platform/SystemServices.h"
#include "support/EncodeAudio.h"
#include "ui/CMixerDlg.h"
#include "ui/MixRecovery.h"
#include "ui/PlaylistTable.h"

#include <QDir>
#include <QProcess>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using uitest::FileAnswers;
using uitest::MessageLog;

namespace {

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

bool Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

// Within the two seconds a change may take to reach the file.
bool Within2s(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 2000);
}

MixDocument Kept(const std::string& path, RecoveryInfo* info = nullptr)
{
    MixDocument mix;
    RecoveryInfo read;
    std::string error;
    EXPECT_TRUE(ReadRecoveryFile(path, mix, read, error)) << error;
    if (info != nullptr)
        *info = read;
    return mix;
}

class Recovery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedDir = QDir::currentPath();
        song = Q(dir.Write("song.wav", fixture::BuildPatternWav(44100 * 3)));
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        path = dlg.GetRecovery()->Path();
    }
    // The file dialogs move into the folder chosen, which goes with the test.
    void TearDown() override { QDir::setCurrent(m_savedDir); }
    void Click(int id) { QTest::mouseClick(dlg.GetDlgItem(id), Qt::LeftButton); }
    void SetFade(int seconds)
    {
        qobject_cast<QSlider*>(dlg.GetDlgItem(IDC_FADE))->setValue(seconds);
    }
    void AddSong()
    {
        files.Push({song});
        Click(CMixerDlg::ID_ADD);
    }

    fixture::TempDir dir;
    QString song;
    MessageLog messages{MessageAnswer::Discard};
    FileAnswers files;
    CMixerDlg dlg;
    std::string path;

private:
    QString m_savedDir;
};

TEST_F(Recovery, AnUnsavedMixIsKeptUntilItIsSavedDiscardedOrTheWindowEnds)
{
    EXPECT_EQ(path, GetStateDir() + "/recovery-" + std::to_string(CurrentProcessId()) + ".velmira");
    EXPECT_EQ(GetStateDir(), qEnvironmentVariable("XDG_STATE_HOME").toStdString() + "/velmira");
    QTest::qWait(1200);
    EXPECT_FALSE(Exists(path)); // nothing unsaved, nothing kept

    AddSong();
    ASSERT_TRUE(Within2s([&] { return Exists(path); }));
    RecoveryInfo info;
    MixDocument kept = Kept(path, &info);
    EXPECT_EQ(kept.playlist, std::vector<std::string>{song.toStdString()});
    EXPECT_EQ(info.pid, CurrentProcessId());
    EXPECT_TRUE(info.mixFile.empty());
    EXPECT_LE(std::abs(info.savedAt - WallClockSeconds()), 3);

    SetFade(5);
    EXPECT_TRUE(Within2s([&] { return Kept(path).settings.fadeSeconds == 5; }));

    // Saved: gone at once; changed again: back.
    const std::string mixFile = dir.Path("evening.velmira");
    files.Push({Q(mixFile)});
    Click(CMixerDlg::ID_SAVE);
    EXPECT_FALSE(Exists(path));
    SetFade(6);
    ASSERT_TRUE(Within2s([&] { return Exists(path); }));
    Kept(path, &info);
    EXPECT_EQ(info.mixFile, mixFile);

    // Undone by hand back to the saved mix: nothing unsaved, nothing kept.
    SetFade(5);
    EXPECT_TRUE(Within2s([&] { return !Exists(path); }));

    // Discarded for a new mix.
    SetFade(7);
    ASSERT_TRUE(Within2s([&] { return Exists(path); }));
    Click(CMixerDlg::ID_NEW);
    EXPECT_FALSE(Exists(path));

    // Discarded on leaving.
    AddSong();
    ASSERT_TRUE(Within2s([&] { return Exists(path); }));
    dlg.close();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(Exists(path));
}

// The program, started with a song (an edit: the mix is no longer the new mix it opened
// with) and killed; the next start restores its mix, which then saves exactly as the mix would
// have saved.
TEST_F(Recovery, AKilledProgramsMixIsOfferedAndRestoredAsItWouldHaveBeenSaved)
{
    QTemporaryDir state;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_STATE_HOME", state.path());
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    // The file dialogs follow the folder chosen, which may be gone by now.
    program.setWorkingDirectory(QDir::tempPath());
    program.start(VELMIRA_APP, {song});
    ASSERT_TRUE(program.waitForStarted());
    const std::string kept =
        RecoveryFilePath(state.path().toStdString() + "/velmira", program.processId());
    // Whole: the file being written is first an empty one (see TempFile).
    const auto whole = [&] {
        MixDocument mix;
        RecoveryInfo info;
        std::string error;
        return ReadRecoveryFile(kept, mix, info, error);
    };
    if (!QTest::qWaitFor(whole, 20000)) {
        program.kill();
        program.waitForFinished();
        FAIL() << "no mix kept by the program:\n" << program.readAll().toStdString();
    }
    ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
    ASSERT_TRUE(program.waitForFinished());
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(Exists(kept));

    // The same edit here, saved: what the killed program would have saved.
    AddSong();
    const std::string before = dir.Path("before.velmira");
    files.Push({Q(before)});
    Click(CMixerDlg::ID_SAVE);
    ASSERT_TRUE(Exists(before));

    const QByteArray ownState = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
    {
        CMixerDlg next;
        next.show();
        messages.SetAnswer(MessageAnswer::Yes);
        messages.shown.clear();
        next.OfferRecovery();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].kind, MessageKind::Question);
        EXPECT_TRUE(
            messages.shown[0].text.contains(QString::fromUtf8(LoadString(IDS_RECOVER_NEW_MIX))))
            << messages.shown[0].text.toStdString();
        EXPECT_FALSE(Exists(kept)); // taken: not offered again
        // The restored mix is unsaved, so this run keeps it in turn.
        EXPECT_TRUE(Exists(next.GetRecovery()->Path()));

        const std::string after = dir.Path("after.velmira");
        files.Push({Q(after)});
        QTest::mouseClick(next.GetDlgItem(CMixerDlg::ID_SAVE), Qt::LeftButton);
        EXPECT_EQ(fixture::ReadBytes(after), fixture::ReadBytes(before));
        EXPECT_FALSE(Exists(next.GetRecovery()->Path()));
    }
    qputenv("XDG_STATE_HOME", ownState);
}

// A kept mix declined is removed; one of a run still going is not offered; an empty one is
// removed unasked.
TEST_F(Recovery, ADeclinedMixIsRemovedAndARunningProgramsMixIsLeftAlone)
{
    const std::string stateDir = GetStateDir();
    MixDocument mix;
    mix.playlist = {song.toStdString()};
    mix.settings.beatMode = BeatMode::Slider;
    std::string error;
    // No process has id 2^31 - 2; the parent of this test is running.
    const std::string gone = RecoveryFilePath(stateDir, 2147483646);
    const std::string running = RecoveryFilePath(stateDir, ::getppid());
    ASSERT_TRUE(
        WriteRecoveryFile(gone, mix, {2147483646, 1700000000, "/music/evening.velmira"}, error))
        << error;
    ASSERT_TRUE(WriteRecoveryFile(running, mix, {::getppid(), 1700000000, ""}, error)) << error;

    // A run killed as it began its first write leaves an empty file: nothing to offer.
    const std::string empty = RecoveryFilePath(stateDir, 2147483645);
    fixture::WriteBytes(empty, {});

    messages.SetAnswer(MessageAnswer::No);
    dlg.OfferRecovery();
    EXPECT_FALSE(Exists(empty));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains("/music/evening.velmira"))
        << messages.shown[0].text.toStdString();
    EXPECT_FALSE(Exists(gone));
    EXPECT_TRUE(Exists(running));
    EXPECT_EQ(qobject_cast<PlaylistTable*>(dlg.GetDlgItem(IDC_PLAYLIST))->count(), 0);
    std::filesystem::remove(running);
}

// A recovery file that cannot be read is told of and kept, to be offered again; a pipe under
// its name neither blocks the window nor is read.
TEST_F(Recovery, AFileThatCannotBeReadIsToldOfAndKept)
{
    const std::string stateDir = GetStateDir();
    std::filesystem::create_directories(stateDir);
    const std::string cut = RecoveryFilePath(stateDir, 2147483646);
    fixture::WriteBytes(cut, {'{', '"', 'p'});
    const std::string pipe = RecoveryFilePath(stateDir, 2147483645);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::last_write_time(pipe, std::filesystem::last_write_time(cut) -
                                               std::chrono::minutes(1));

    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        messages.shown.clear();
        dlg.OfferRecovery();
        ASSERT_EQ(messages.shown.size(), 2u);
        EXPECT_TRUE(messages.shown[0].text.contains(Q(cut + ": the file ends too early")))
            << messages.shown[0].text.toStdString();
        EXPECT_TRUE(messages.shown[1].text.contains(Q(pipe + ": not a regular file")))
            << messages.shown[1].text.toStdString();
        EXPECT_TRUE(Exists(cut));
        EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    }
    std::filesystem::remove(cut);
    std::filesystem::remove(pipe);
}

// A state folder that cannot be written: the window says so once, not at every change.
TEST_F(Recovery, AFolderThatCannotKeepTheMixIsSaidOnce)
{
    const std::string blocked = dir.Write("state", {'x'}); // a file where the folder goes
    MixDocument changed;
    changed.playlist = {song.toStdString()};
    MixRecovery recovery(&dlg, blocked + "/velmira", [&] {
        return MixRecovery::State{changed, MixDocument{}, ""};
    });
    messages.shown.clear();
    recovery.Check();
    changed.settings.fadeSeconds = 3;
    recovery.Check();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith(Q(LoadString(IDS_RECOVERY_NOT_KEPT))));
    EXPECT_TRUE(messages.shown[0].text.contains(Q(blocked)))
        << messages.shown[0].text.toStdString();
}

// A mix taken whose playlist is still being read when the user cancels is not lost: the window
// stays as it was, and that mix and the older one not offered yet are both offered again at
// the next start.
TEST_F(Recovery, ARestoreCancelledWhileItsPlaylistIsReadKeepsTheKeptMixes)
{
    const std::string hour = dir.Path("hour.mp3");
    ASSERT_EQ(fixture::EncodeHourOfUncountedMp3(hour), "");
    MixDocument mix;
    mix.playlist = {song.toStdString(), hour};
    mix.output = dir.Path("night.wav");
    mix.settings.beatMode = BeatMode::Slider;
    const std::string stateDir = GetStateDir();
    const std::string newer = RecoveryFilePath(stateDir, 2147483646);
    const std::string older = RecoveryFilePath(stateDir, 2147483645);
    std::string error;
    ASSERT_TRUE(WriteRecoveryFile(newer, mix, {2147483646, 1700000100, ""}, error)) << error;
    ASSERT_TRUE(WriteRecoveryFile(older, mix, {2147483645, 1700000000, ""}, error)) << error;
    std::filesystem::last_write_time(older, std::filesystem::last_write_time(newer) -
                                                std::chrono::minutes(1));

    messages.SetAnswer(MessageAnswer::Yes);
    QString label;
    {
        const uitest::Poller cancel(uitest::CancelProgressWhenShown(dlg, label));
        dlg.OfferRecovery();
        EXPECT_TRUE(cancel.Done());
    }
    EXPECT_EQ(label, "Opening " + QString::fromUtf8(LoadString(IDS_RECOVER_NEW_MIX)));
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(Exists(newer));
    EXPECT_TRUE(Exists(older));
    EXPECT_EQ(qobject_cast<PlaylistTable*>(dlg.GetDlgItem(IDC_PLAYLIST))->count(), 0);
    EXPECT_TRUE(dlg.GetOutputPath().isEmpty());
    EXPECT_EQ(dlg.windowTitle(), "Velmira Mixer");
    dlg.GetRecovery()->Check();
    EXPECT_FALSE(Exists(path)); // nothing unsaved

    // The next start offers both again; declined, they go.
    messages.SetAnswer(MessageAnswer::No);
    messages.shown.clear();
    dlg.OfferRecovery();
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_FALSE(Exists(newer));
    EXPECT_FALSE(Exists(older));
}

} // namespace
