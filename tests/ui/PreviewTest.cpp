#include "UiTestSupport.h"
#include "engine/model/CBeatCurve.h"
#include "engine/model/CurvePresets.h"
#include "engine/model/MixSettings.h"
#include "engine/run/CRenderRun.h"
#include "engine/text/StringTable.h"
#include "support/RecordingHost.h"
#include "support/WavFixture.h"
#include "ui/CMixerDlg.h"
#include "ui/PreviewControl.h"
#include "ui/PreviewPlayer.h"
#include "ui/controls/CHoverButton.h"
#include "ui/graph/CGraphDlg.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSlider>
#include <QTest>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

QString Str(int id)
{
    return QString::fromUtf8(LoadString(id));
}

// What the sound output would pull from the source, from frame `from` to the mix's end,
// taken as the frames are rendered.
QByteArray PullAll(MixFeed& feed, PreviewSource& source)
{
    QByteArray bytes;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!feed.AtEnd() && std::chrono::steady_clock::now() < giveUp) {
        if (feed.Ready() == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        bytes += source.read(1001 * 4);
    }
    return bytes;
}

// The sample source of the preview plays the bytes the rendered file holds at the same
// moments: from the start, inside a cross-fade, in a lower-rate entry.
TEST(Preview, TheSampleSourceGivesTheRenderedFilesBytesFromAnyMoment)
{
    fixture::TempDir dir;
    std::vector<PlaylistEntry> entries;
    for (const auto& [name, wav] :
         {std::pair{"a.wav", fixture::BuildPatternWav(44100 * 3 + 500)},
          std::pair{"b.wav", fixture::BuildPatternWav(22050 * 3 + 3, 22050)}}) {
        PlaylistEntry entry;
        ASSERT_EQ(ReadEntry(dir.Write(name, wav), entry).error, SourceError::None);
        entries.push_back(entry);
    }
    CBeatCurve curve;
    BuildDefaultCurve(curve);
    MixSettings settings;
    settings.fadeSeconds = 1;
    settings.sound.highTone = true;
    MixParams params = MakeMixParams(dir.Path("mix.wav"), entries, settings, curve);
    fixture::RecordingHost host;
    CRenderRun run(host);
    run.SetParams(params);
    run.RunMix();
    ASSERT_EQ(host.completions, 1);
    const fixture::Bytes file = fixture::ReadBytes(params.outputPath);
    ASSERT_EQ(file.size(), 44u + 4u * params.totalFrames);

    MixFeed feed;
    PreviewSource source(feed);
    source.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    for (const uint32_t from : {0u, 2 * 44100u + 1000u, 3 * 44100u + 30001u}) {
        SCOPED_TRACE(from);
        feed.Play(params, CurvePointsOf(curve), from);
        const QByteArray played = PullAll(feed, source);
        ASSERT_EQ(static_cast<size_t>(played.size()), file.size() - 44 - 4 * from);
        EXPECT_TRUE(std::equal(played.begin(), played.end(),
                               reinterpret_cast<const char*>(file.data()) + 44 + 4 * from));
    }
}

// Without a sound device the preview says so once, and the window goes on as before.
TEST(Preview, NoSoundDeviceIsSaidOnceAndTheWindowGoesOn)
{
    // No sound server to be found: the state of a machine without sound.
    qputenv("PULSE_SERVER", "unix:/nonexistent/velmira-test");
    fixture::TempDir dir;
    uitest::MessageLog messages;
    uitest::FileAnswers files;
    CMixerDlg dlg;
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    PreviewControl* preview = dlg.GetPreview();
    CHoverButton* button = preview->Button();
    EXPECT_EQ(button->TipText(), Str(IDS_TIP_PLAY));

    // With nothing to play, Play plays nothing and says nothing.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(messages.shown.empty());

    files.Push({QString::fromStdString(dir.Write("a.wav", fixture::BuildPatternWav(44100 * 2)))});
    QTest::mouseClick(dlg.GetDlgItem(CMixerDlg::ID_ADD), Qt::LeftButton);
    ASSERT_EQ(messages.shown.size(), 0u);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::qWait(200);
    ASSERT_EQ(messages.Texts(), std::vector<QString>{Str(IDS_PREVIEW_NO_DEVICE)});
    EXPECT_FALSE(preview->IsPlaying());
    EXPECT_EQ(button->TipText(), Str(IDS_TIP_PLAY));

    // Space asks again, and is told again, once.
    QTest::keyClick(&dlg, Qt::Key_Space);
    QTest::qWait(200);
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_FALSE(preview->IsPlaying());
    // The window still works: another entry joins the playlist.
    files.Push({QString::fromStdString(dir.Write("b.wav", fixture::BuildPatternWav(44100 * 2)))});
    QTest::mouseClick(dlg.GetDlgItem(CMixerDlg::ID_ADD), Qt::LeftButton);
    EXPECT_EQ(dlg.GetTotalSeconds(), 4);
    EXPECT_EQ(messages.shown.size(), 2u);
}

// A press over the music in the curve editor marks where Play starts; the curve takes the
// press as it always does.
TEST(Preview, PressOverTheMusicMarksWherePlayStarts)
{
    fixture::TempDir dir;
    uitest::MessageLog messages;
    uitest::FileAnswers files;
    CMixerDlg dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    files.Push({QString::fromStdString(dir.Write("a.wav", fixture::BuildPatternWav(44100 * 4)))});
    QTest::mouseClick(dlg.GetDlgItem(CMixerDlg::ID_ADD), Qt::LeftButton);
    CGraphDlg* editor = dlg.findChild<CGraphDlg*>();
    editor->repaint();
    const CGraphDlg::Rect plot = editor->Plot();
    ASSERT_GT(plot.right - plot.left, 0);
    EXPECT_EQ(dlg.GetPreview()->Start(), 0u);
    QTest::mouseClick(editor, Qt::LeftButton, {},
                      QPoint((plot.left * 3 + plot.right) / 4, (plot.top + plot.bottom) / 2));
    // A quarter of the way into the four seconds, to a pixel's worth of frames.
    const double frameAPixel = 4.0 * 44100 / (plot.right - plot.left);
    EXPECT_NEAR(static_cast<double>(dlg.GetPreview()->Start()), 44100.0, frameAPixel);
    EXPECT_TRUE(messages.shown.empty());
}

} // namespace

namespace {

// Through a real sound output, where a sound server runs (skipped without one): the play head
// follows what is heard, changes are taken while playing, and the mix's end stops it.
TEST(Preview, PlaysThroughTheSoundOutputToTheMixsEnd)
{
    if (qEnvironmentVariableIsSet("PULSE_SERVER") || QMediaDevices::defaultAudioOutput().isNull())
        GTEST_SKIP() << "no sound output here";
    fixture::TempDir dir;
    uitest::MessageLog messages;
    uitest::FileAnswers files;
    CMixerDlg dlg;
    dlg.show();
    files.Push({QString::fromStdString(dir.Write("a.wav", fixture::BuildPatternWav(44100 * 2)))});
    QTest::mouseClick(dlg.GetDlgItem(CMixerDlg::ID_ADD), Qt::LeftButton);
    PreviewControl* preview = dlg.GetPreview();
    dlg.SetPreviewStart(44100 / 2);
    QTest::keyClick(&dlg, Qt::Key_Space);
    ASSERT_TRUE(preview->IsPlaying());
    EXPECT_EQ(preview->Button()->TipText(), Str(IDS_TIP_STOP));
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview->Player()->HeardFrame() > 44100; }, 3000));
    // A change of the carrier while playing is passed on; playing goes on to the end.
    qobject_cast<QSlider*>(dlg.GetDlgItem(IDC_CARRIER))->setValue(190);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !preview->IsPlaying(); }, 5000));
    EXPECT_EQ(preview->Button()->TipText(), Str(IDS_TIP_PLAY));
    EXPECT_TRUE(messages.shown.empty());
}

} // namespace
