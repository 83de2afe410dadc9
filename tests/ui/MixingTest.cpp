/*
 * Drives the mixer's main window with QTest to check whole mixing runs. The fixture writes two
 * short WAV inputs, adds them, sets the fade and picks an output. Each test then presses Start and
 * watches the progress window through pollers, or through a message answerer that records every
 * message shown. Finished files are compared byte for byte with what the external renderer writes
 * for the same inputs and options. Cancelling, stray keys, a missing input, the completion details
 * and the check-after-mix box are covered too.
 */
#include "UiTestSupport.h"

#include "engine/text/SecondsToHMS.h"
#include "engine/text/StringTable.h"
#include "support/MeasureWav.h"
#include "ui/CMixerDlg.h"
#include "ui/CMixingDlg.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using uitest::FileAnswers;
using uitest::FindWindow;
using uitest::MessageLog;
using uitest::Poller;

namespace {

QString Str(int id)
{
    // LoadString gives UTF-8 bytes, so they are decoded as such before being compared with what
    // the window shows.
    return QString::fromUtf8(LoadString(id));
}

uint32_t U32At(const fixture::Bytes& bytes, size_t at)
{
    // Used on the 44-byte WAV header: offset 4 holds the RIFF size and offset 40 the data chunk
    // size.
    return fixture::GetU32(bytes, at);
}

QPushButton* CancelButton(CMixingDlg* mixing)
{
    // Relies on the cancel button being the first push button that findChild meets among the
    // window's children.
    return mixing->findChild<QPushButton*>();
}

// The texts of statics 1023 to 1028 and the positions of bars 1006 and 1007.
QStringList Progress(CMixingDlg* mixing)
{
    // The order matters: six label texts come first, then the two bar values, for eight entries
    // that the tests compare in full.
    QStringList shown;
    for (int id = 1023; id <= 1028; ++id)
        shown << mixing->findChild<QLabel*>(QString::number(id))->text();
    for (int id = 1006; id <= 1007; ++id)
        shown << QString::number(mixing->findChild<QProgressBar*>(QString::number(id))->value());
    return shown;
}

// A main window with two entries, a 4-second stereo file at 44100 Hz and a 3-second mono
// file at 22050 Hz, a fade of 1 second and an output file chosen.
class Mixing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept so that TearDown can set the current folder back after file dialogs have moved it.
        m_savedDir = QDir::currentPath();
        first = dir.Write("first.wav", fixture::BuildPatternWav(44100 * 4));
        std::vector<int> mono;
        for (int k = 0; k < 22050 * 3; ++k)
            mono.push_back(static_cast<int16_t>(3000 * ((k / 50) % 7) - 9000 + k % 13));
        second = dir.Write("second.wav", fixture::BuildWav(1, 22050, 16, mono));
        output = dir.Path("mix.wav");

        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        // Both inputs are queued as one answer of the next file dialog, so the add gives two
        // entries in this order.
        files.Push({QString::fromStdString(first), QString::fromStdString(second)});
        Click(CMixerDlg::ID_ADD);
        files.Push({QString::fromStdString(output)});
        Click(CMixerDlg::ID_OUTPUT);
        // Home then one step Right on control 1069 gives the one-second fade described above,
        // whatever value it held before.
        Key(1069, Qt::Key_Home);
        Key(1069, Qt::Key_Right);
        // 4 s + 3 s, less the 1 s of cross-fade where the two overlap, gives 6 s.
        ASSERT_EQ(dlg.GetTotalSeconds(), 6);
    }
    void TearDown() override { QDir::setCurrent(m_savedDir); }

    void Click(int id) { QTest::mouseClick(dlg.GetDlgItem(id), Qt::LeftButton); }
    void Key(int id, Qt::Key key) { QTest::keyClick(dlg.GetDlgItem(id), key); }

    // What velmira-render writes for the same files and settings: the two entries, then
    // `more` times the first again.
    fixture::Bytes Reference(const QStringList& options, int more = 0)
    {
        // The same path is used on every call, so each reference overwrites the previous one.
        const std::string path = dir.Path("reference.wav");
        QStringList arguments = {"-q", "-o", QString::fromStdString(path)};
        arguments << options << QString::fromStdString(first) << QString::fromStdString(second);
        for (int k = 0; k < more; ++k)
            arguments << QString::fromStdString(first);
        QProcess render;
        render.start(QStringLiteral(VELMIRA_RENDER), arguments);
        // These are EXPECTs rather than ASSERTs, because an ASSERT cannot be used in a function
        // that returns a value; a failed run still returns whatever the file holds.
        EXPECT_TRUE(render.waitForFinished(60000));
        EXPECT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
        return fixture::ReadBytes(path);
    }

    // Members are destroyed in reverse order, so the window goes first, while the folder, the
    // message log and the file answers it may use still exist.
    fixture::TempDir dir;
    std::string first;
    std::string second;
    std::string output;
    MessageLog messages;
    FileAnswers files;
    CMixerDlg dlg;

private:
    QString m_savedDir;
};

TEST_F(Mixing, OutputEqualsTheRendererSampleForSample)
{
    struct Case
    {
        const char* name;
        std::function<void()> settings;
        QStringList options;
    };
    // Both cases run on the same window one after the other, so the second case's settings are
    // applied on top of the state the first left.
    const Case cases[] = {
        {"default curve", [] {}, {"--fade", "1"}},
        {"slider mode, harmonics, other levels",
         [this] {
             Key(1065, Qt::Key_End);
             Key(1075, Qt::Key_End);
             Key(1071, Qt::Key_Home);
             // Clicked 6 pixels in from the right edge and 6 down from the top, which is where a
             // press lands on these two controls.
             QTest::mouseClick(dlg.GetDlgItem(1035), Qt::LeftButton, {},
                               QPoint(dlg.GetDlgItem(1035)->width() - 6, 6));
             QTest::mouseClick(dlg.GetDlgItem(1036), Qt::LeftButton, {},
                               QPoint(dlg.GetDlgItem(1036)->width() - 6, 6));
             QTest::mouseClick(dlg.GetDlgItem(1010), Qt::LeftButton, {}, QPoint(6, 8));
             // Three single steps to the right on control 1067.
             Key(1067, Qt::Key_Right);
             Key(1067, Qt::Key_Right);
             Key(1067, Qt::Key_Right);
         },
         {"--fade", "1", "--carrier", "200", "--min-volume", "100", "--dynamics", "0", "--medium",
          "--high", "--beat", "7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.settings();
        // Cleared so that Texts holds only this run's messages.
        messages.shown.clear();
        bool hiddenAtCompletion = false;
        // Records each request, and also whether the progress window had already closed when the
        // message came.
        CMessageBox::SetAnswerer([&](const CMessageBox::Request& request) {
            messages.shown.push_back(request);
            hiddenAtCompletion = FindWindow<CMixingDlg>() == nullptr;
            return MessageAnswer::Ok;
        });
        // The assertions that follow rely on this click returning only after the run and its
        // message are over.
        Click(CMixerDlg::ID_START);

        ASSERT_EQ(messages.Texts(), std::vector<QString>({Str(IDS_MIX_COMPLETED)}));
        EXPECT_EQ(messages.shown[0].kind, MessageKind::Warning);
        EXPECT_TRUE(hiddenAtCompletion);
        EXPECT_EQ(FindWindow<CMixingDlg>(), nullptr);
        const fixture::Bytes mix = fixture::ReadBytes(output);
        // A 44-byte header plus 4 bytes per stereo 16-bit frame: 44 + 4 × 44100 × 6 = 1,058,444
        // bytes.
        EXPECT_EQ(mix.size(), 44u + 4u * 44100u * 6u);
        EXPECT_TRUE(mix == Reference(c.options));
    }
}

TEST_F(Mixing, CancelAnsweredNoGoesOnWithoutLosingAFrame)
{
    QStringList progress;
    // Polled until it returns true; it waits for the progress window to report a running mix,
    // notes the progress shown, then presses Cancel.
    Poller cancel([&] {
        CMixingDlg* mixing = FindWindow<CMixingDlg>();
        if (mixing == nullptr || !mixing->IsRunning())
            return false;
        progress = Progress(mixing);
        QTest::mouseClick(CancelButton(mixing), Qt::LeftButton);
        return true;
    });
    Click(CMixerDlg::ID_START);

    ASSERT_TRUE(cancel.Done());
    // The first update of the run, at its first frame, within the first wall-clock second.
    EXPECT_EQ(progress, QStringList({"Completed 0%", "Current 0%", "Files 1 / 2", "first",
                                     "00:00:00", "---", "0", "0"}));
    // The completion message follows the question, so the run carried on after the answer.
    ASSERT_EQ(messages.Texts(),
              std::vector<QString>({Str(IDS_CONFIRM_CANCEL), Str(IDS_MIX_COMPLETED)}));
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Question);
    // After a refused cancel the file must still match the renderer's to the last byte.
    EXPECT_TRUE(fixture::ReadBytes(output) == Reference({"--fade", "1"}));
}

TEST_F(Mixing, CancelAnsweredYesLeavesAValidShorterFile)
{
    // Close to a minute of music, so that the run is still going when the answer comes: a mix
    // of six seconds can be over before the window has shown the question.
    constexpr int kMore = 18;
    for (int k = 0; k < kMore; ++k) {
        files.Push({QString::fromStdString(first)});
        Click(CMixerDlg::ID_ADD);
    }
    messages.SetAnswer(MessageAnswer::Yes);
    Poller cancel([&] {
        CMixingDlg* mixing = FindWindow<CMixingDlg>();
        if (mixing == nullptr || !mixing->IsRunning())
            return false;
        QTest::mouseClick(CancelButton(mixing), Qt::LeftButton);
        return true;
    });
    Click(CMixerDlg::ID_START);

    ASSERT_TRUE(cancel.Done());
    const fixture::Bytes mix = fixture::ReadBytes(output);
    const fixture::Bytes reference = Reference({"--fade", "1"}, kMore);
    ASSERT_GT(mix.size(), 44u);
    const uint32_t dataBytes = U32At(mix, 40);
    // Then the window says what the file kept, and the keys are the main window's again.
    const auto time = [](size_t bytes) {
        // Bytes over 4 per frame and 44100 frames per second gives whole seconds, truncated;
        // 1,058,400 bytes gives 6.
        return QString::fromStdString(FormatHMS(static_cast<int>(bytes / 4 / 44100)));
    };
    EXPECT_EQ(messages.Texts(),
              std::vector<QString>(
                  {Str(IDS_CONFIRM_CANCEL),
                   time(dataBytes) + " of " + time(reference.size() - 44) + " kept in mix.wav"}));
    EXPECT_EQ(QApplication::activeWindow(), &dlg);
    // The RIFF size counts everything after its own 8 bytes.
    EXPECT_EQ(U32At(mix, 4), mix.size() - 8);
    EXPECT_EQ(dataBytes, mix.size() - 44);
    EXPECT_GT(dataBytes, 0u);
    EXPECT_LT(mix.size(), reference.size());
    // Only whole 4-byte frames may be kept.
    EXPECT_EQ(dataBytes % 4, 0u);
    // The samples kept must be exactly the start of the full mix's samples.
    EXPECT_TRUE(std::equal(mix.begin() + 44, mix.end(), reference.begin() + 44));
}

TEST_F(Mixing, CancelBeforeTheRunAndEnterDoNothing)
{
    bool beforeRun = false;
    bool duringRun = false;
    // Acts as soon as the window appears, before the run starts; Return, Escape, Cancel and close
    // must all be ignored then.
    Poller early([&] {
        CMixingDlg* mixing = FindWindow<CMixingDlg>();
        if (mixing == nullptr)
            return false;
        beforeRun = !mixing->IsRunning();
        // The template's sample texts are blanked as the window opens.
        EXPECT_EQ(Progress(mixing), QStringList({"", "", "", "", "", "", "0", "0"}));
        QTest::keyClick(mixing, Qt::Key_Return);
        QTest::keyClick(mixing, Qt::Key_Escape);
        QTest::mouseClick(CancelButton(mixing), Qt::LeftButton);
        mixing->close();
        return true;
    });
    // During the run, Return on the cancel button and Enter on the window must not ask to cancel:
    // the only message expected is the completion.
    Poller during([&] {
        CMixingDlg* mixing = FindWindow<CMixingDlg>();
        if (mixing == nullptr || !mixing->IsRunning())
            return false;
        duringRun = true;
        QTest::keyClick(CancelButton(mixing), Qt::Key_Return);
        QTest::keyClick(mixing, Qt::Key_Enter);
        return true;
    });
    Click(CMixerDlg::ID_START);

    EXPECT_TRUE(beforeRun);
    EXPECT_TRUE(duringRun);
    EXPECT_EQ(messages.Texts(), std::vector<QString>({Str(IDS_MIX_COMPLETED)}));
    EXPECT_TRUE(fixture::ReadBytes(output) == Reference({"--fade", "1"}));
}

TEST_F(Mixing, AFailureIsReportedOverTheVisibleWindow)
{
    // With the second input gone, opening it fails during the run.
    std::filesystem::remove(second);
    bool visibleAtMessage = false;
    CMessageBox::SetAnswerer([&](const CMessageBox::Request& request) {
        messages.shown.push_back(request);
        // Whether the progress window is still open while the error is shown.
        visibleAtMessage = FindWindow<CMixingDlg>() != nullptr;
        return MessageAnswer::Ok;
    });
    Click(CMixerDlg::ID_START);

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith(Str(IDS_CANNOT_OPEN_INPUT)));
    // The message names the entry that could not be opened.
    EXPECT_TRUE(messages.shown[0].text.endsWith("second"));
    EXPECT_TRUE(visibleAtMessage);
    EXPECT_EQ(FindWindow<CMixingDlg>(), nullptr);
}

} // namespace

// The completion message keeps its text and shows the figures of the mix written under it,
// in the real message box.
TEST_F(Mixing, CompletionShowsTheFiguresOfTheMixWritten)
{
    // An empty answerer lets the real message box appear, and the poller below answers it.
    CMessageBox::SetAnswerer({});
    QString text;
    QString details;
    Poller answer([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || box->text() != Str(IDS_MIX_COMPLETED))
            return false;
        text = box->text();
        details = box->informativeText();
        box->button(QMessageBox::Ok)->click();
        return true;
    });
    Click(CMixerDlg::ID_START);

    ASSERT_TRUE(answer.Done());
    EXPECT_EQ(text, Str(IDS_MIX_COMPLETED));
    const MixReport written = fixture::MeasureWav(output);
    // 6 × 44100 = 264600 frames, the figure checked in the text below.
    EXPECT_EQ(written.frames, 6u * 44100u);
    EXPECT_EQ(details, QString::fromStdString(MixReportText(written)));
    EXPECT_TRUE(details.startsWith("Length: 00:00:06 (264600 frames)\nPeak sample: "))
        << details.toStdString();
}

// The check after a mix is on for the lossy formats until the user says otherwise, and then
// ends the completion message with what it found in the file.
TEST_F(Mixing, CheckAfterAMixFollowsTheFormatAndEndsTheCompletion)
{
    auto* verify = qobject_cast<QCheckBox*>(dlg.GetDlgItem(IDC_VERIFY));
    ASSERT_NE(verify, nullptr);
    // A .wav output starts with the check off.
    EXPECT_FALSE(verify->isChecked()); // mix.wav
    const auto choose = [&](const char* name) {
        files.Push({QString::fromStdString(dir.Path(name))});
        Click(CMixerDlg::ID_OUTPUT);
    };
    choose("mix.mp3");
    EXPECT_TRUE(verify->isChecked());
    // Pressed 4 pixels from the left at mid height, so the press lands on the box itself.
    QTest::mouseClick(verify, Qt::LeftButton, {}, QPoint(4, verify->height() / 2));
    EXPECT_FALSE(verify->isChecked());
    choose("other.mp3"); // the same format keeps the user's word
    EXPECT_FALSE(verify->isChecked());
    // A change of format drops the user's choice and goes back to that format's default: off for
    // FLAC, on again for Ogg.
    choose("mix.flac");
    EXPECT_FALSE(verify->isChecked());
    choose("mix.ogg");
    EXPECT_TRUE(verify->isChecked());

    // A flat beat, heard clearly over 20 seconds of silence after the loud entries.
    files.Push({QString::fromStdString(dir.Write(
        "quiet.wav", fixture::BuildWav(2, 44100, 16, std::vector<int>(2 * 44100 * 20))))});
    // Twenty seconds of all-zero stereo samples, added after the two loud entries.
    Click(CMixerDlg::ID_ADD);
    Click(IDC_SLIDER_MODE);
    CMessageBox::SetAnswerer({});
    QString details;
    Poller answer([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || box->text() != Str(IDS_MIX_COMPLETED))
            return false;
        details = box->informativeText();
        box->button(QMessageBox::Ok)->click();
        return true;
    });
    Click(CMixerDlg::ID_START);
    ASSERT_TRUE(answer.Done());
    const QStringList lines = details.split('\n');
    ASSERT_GE(lines.size(), 2);
    // 6 s plus 20 s, less the 1 s fade, is 25 s, so the length starts with 00:00:2.
    EXPECT_TRUE(lines.front().startsWith("Length: 00:00:2")) << details.toStdString();
    EXPECT_TRUE(lines.back().startsWith("Beat kept within 0.0")) << details.toStdString();
    EXPECT_TRUE(lines.back().endsWith(" dB.")) << details.toStdString();
}
