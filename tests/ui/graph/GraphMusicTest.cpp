#include "ui/graph/CGraphDlg.h"

#include "engine/measure/MusicEnvelope.h"
#include "engine/model/CBeatCurve.h"
#include "engine/model/CurvePresets.h"
#include "support/WavFixture.h"

#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace {

// The editor of 240 x 135 pixels. With music the time axis takes a strip of 11 rows under the
// plot: plot {8, 8, 219, 112}, W = 211, H = 104, grid lines every 13 rows from 8.
constexpr int kWidth = 240;
constexpr int kHeight = 135;
constexpr int kLeft = 8, kTop = 8, kRight = 219, kBottom = 112;
constexpr int kW = kRight - kLeft, kH = kBottom - kTop;
constexpr int kRate = 44100;

constexpr QRgb kPlotFill = qRgb(94, 110, 129);
constexpr QRgb kFadeBand = qRgb(104, 121, 141);
constexpr QRgb kEnvelope = qRgb(72, 148, 150);
constexpr QRgb kEnvelopeInBand = qRgb(98, 170, 172);
constexpr QRgb kEntryMark = qRgb(150, 170, 190);

std::string Rgb(QRgb c)
{
    return std::to_string(qRed(c)) + "," + std::to_string(qGreen(c)) + "," +
           std::to_string(qBlue(c));
}

// A 44100 Hz stereo WAV of one constant frame.
fixture::Bytes ConstantWav(int frames, int sample)
{
    return fixture::BuildWav(2, kRate, 16,
                             std::vector<int>(static_cast<size_t>(frames) * 2, sample));
}

class GraphMusicTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor = new CGraphDlg(&host);
        editor->SetUp({&curve, 30.0, &readout});
        editor->setGeometry(10, 30, kWidth, kHeight);
        curve.SetConstant(0.1); // along row 109, clear of the rows probed
        host.resize(kWidth + 20, kHeight + 120);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        Paint();
    }

    QImage Paint() { return editor->grab().toImage(); }

    PlaylistEntry Entry(const std::string& name, const fixture::Bytes& wav)
    {
        PlaylistEntry entry;
        EXPECT_EQ(ReadEntry(dir.Write(name, wav), entry).error, SourceError::None);
        return entry;
    }

    // Silent entries of 6, 8 and 4 s with a fade of 2 s: 14 s in all, b heard from 4 s (its
    // band to 6 s), c from 10 s (its band to 12 s).
    std::vector<PlaylistEntry> SilentThree()
    {
        return {Entry("a.wav", ConstantWav(6 * kRate, 0)),
                Entry("b.wav", ConstantWav(8 * kRate, 0)),
                Entry("c.wav", ConstantWav(4 * kRate, 0))};
    }

    // Gives the editor music and waits until its level is drawn.
    void SetMusicAndWait(const std::vector<PlaylistEntry>& entries, int fade)
    {
        QSignalSpy ready(editor, &CGraphDlg::EnvelopeReady);
        editor->SetMusic(entries, fade);
        ASSERT_TRUE(ready.wait(20000));
    }

    void Hover(QPoint at) { QTest::mouseMove(editor, at); }

    fixture::TempDir dir;
    CBeatCurve curve;
    QLabel readout;
    QWidget host;
    CGraphDlg* editor = nullptr;
};

TEST_F(GraphMusicTest, WithoutEntriesTheEditorIsPixelForPixelAsWithoutMusic)
{
    const QImage before = Paint();
    SetMusicAndWait(SilentThree(), 2);
    EXPECT_NE(Paint(), before);
    editor->SetMusic({}, 2);
    EXPECT_EQ(Paint(), before);
    Hover({114, 64});
    EXPECT_EQ(readout.text().toStdString(), "15.0 Hz beat");
    EXPECT_EQ(editor->TitleAt({kLeft, 64}), "");
}

// Pixel x = 8 + trunc(211 * t / 14): marks at 8, 68 and 158; bands 69..97 and 159..187.
TEST_F(GraphMusicTest, EntryMarksAndFadeBandsFallOnTheirPixels)
{
    SetMusicAndWait(SilentThree(), 2);
    const QImage image = Paint();
    struct Probe
    {
        int x;
        QRgb colour;
        const char* what;
    };
    const Probe probes[] = {
        {67, kPlotFill, "before b's mark"},  {68, kEntryMark, "b's mark"},
        {69, kFadeBand, "a into b"},         {97, kFadeBand, "end of a into b"},
        {98, kPlotFill, "b alone"},          {157, kPlotFill, "before c's mark"},
        {158, kEntryMark, "c's mark"},       {159, kFadeBand, "b into c"},
        {187, kFadeBand, "end of b into c"}, {188, kPlotFill, "c alone"},
    };
    for (int y : {kTop + 1, 45, kBottom - 20}) {
        for (const Probe& probe : probes) {
            EXPECT_EQ(Rgb(image.pixel(probe.x, y)), Rgb(probe.colour))
                << probe.what << " at " << probe.x << "," << y;
        }
    }
}

// A 2 s entry of level 10000 with no fade: each column's level drawn from the bottom, as
// high as the level's share of the plot (10000 of 32768 is 31 rows); the first half second
// rises as the follower fills.
TEST_F(GraphMusicTest, EnvelopeRisesToEachColumnsLevel)
{
    const std::vector<PlaylistEntry> entries = {Entry("loud.wav", ConstantWav(2 * kRate, 10000))};
    SetMusicAndWait(entries, 0);
    const QImage image = Paint();
    const std::vector<int> levels = *MusicEnvelope(entries, 0, kW);
    EXPECT_EQ(levels[kW - 1], 10000);
    EXPECT_LT(levels[40], 10000);
    // The beat's lines, every 5 of 30 Hz, are drawn over the level.
    const auto isGridRow = [](int y) {
        for (int hertz = 0; hertz <= 30; hertz += 5)
            if (y == kBottom - kH * hertz / 30)
                return true;
        return false;
    };
    for (int k = 30; k < kW; ++k) {
        const int x = kLeft + k;
        const int top = kBottom - static_cast<int>(kH * (levels[static_cast<size_t>(k)] / 32768.0));
        if (!isGridRow(top)) {
            EXPECT_EQ(Rgb(image.pixel(x, top)), Rgb(kEnvelope)) << "top of column " << k;
        }
        if (!isGridRow(top - 1)) {
            EXPECT_EQ(Rgb(image.pixel(x, top - 1)), Rgb(kPlotFill)) << "above column " << k;
        }
    }
    EXPECT_EQ(Rgb(image.pixel(150, kBottom - 30)), Rgb(kEnvelope));
}

TEST_F(GraphMusicTest, ReadoutPrefixesTheTimeUnderThePointer)
{
    // Titles and lengths only: files that are not there count as silence.
    const std::vector<PlaylistEntry> entries = {{"/no/such/a.wav", "a", 6000, 6000u * kRate},
                                                {"/no/such/b.wav", "b", 4604, 4604u * kRate}};
    editor->SetMusic(entries, 0);
    struct Case
    {
        QPoint at;
        const char* text;
    };
    const Case cases[] = {
        {{kLeft + 100, 86}, "01:23:45\n7.5 Hz beat"}, // 100 / 211 of 10604 s
        {{kLeft, 60}, "00:00:00\n15.0 Hz beat"},
        {{kRight + 1, 34}, "02:56:44\n22.5 Hz beat"}, // beyond the plot: its end
        {{kRight + 2, 34}, ""},
    };
    for (const Case& c : cases) {
        Hover(c.at);
        EXPECT_EQ(readout.text().toStdString(), c.text);
    }
}

TEST_F(GraphMusicTest, TipOverAMarkOrABandNamesTheEntry)
{
    SetMusicAndWait(SilentThree(), 2);
    struct Case
    {
        int x;
        const char* title;
    };
    const Case cases[] = {{kLeft + 1, "a"}, {66, "b"},  {70, "b"},  {97, "b"}, {98, ""},
                          {130, ""},        {160, "c"}, {187, "c"}, {200, ""}};
    for (const Case& c : cases) {
        const QPoint at(c.x, 45);
        EXPECT_EQ(editor->TitleAt(at).toStdString(), c.title) << c.x;
        QHelpEvent help(QEvent::ToolTip, at, editor->mapToGlobal(at));
        QApplication::sendEvent(editor, &help);
        if (*c.title != '\0') {
            EXPECT_TRUE(QToolTip::isVisible()) << c.x;
            EXPECT_EQ(QToolTip::text().toStdString(), c.title) << c.x;
        } else {
            // A tip that was showing goes after a short delay.
            EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000)) << c.x;
        }
    }
    EXPECT_EQ(editor->TitleAt({70, kBottom + 1}), "") << "below the plot";
}

TEST_F(GraphMusicTest, NewerMusicDropsTheLevelOfTheOlder)
{
    const std::vector<PlaylistEntry> loud = {Entry("loud.wav", ConstantWav(2 * kRate, 10000))};
    const std::vector<PlaylistEntry> quiet = {Entry("quiet.wav", ConstantWav(2 * kRate, 0))};
    // Hours of music, still being read when the next music replaces it.
    const std::vector<PlaylistEntry> hours = {
        {"/no/such/long.wav", "long", 20 * 3600, 20u * 3600 * kRate}};
    QSignalSpy ready(editor, &CGraphDlg::EnvelopeReady);
    editor->SetMusic(loud, 0);
    // The loud level is computed and on its way to the window while newer music comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    editor->SetMusic(hours, 0);
    editor->SetMusic(quiet, 0);
    ASSERT_TRUE(ready.wait(20000));
    QTest::qWait(100);
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(Rgb(Paint().pixel(150, kBottom - 1)), Rgb(kPlotFill));

    // The same music again starts nothing; a new fade does.
    editor->SetMusic(quiet, 0);
    EXPECT_FALSE(ready.wait(200));
    editor->SetMusic(loud, 1);
    ASSERT_TRUE(ready.wait(20000));
    EXPECT_EQ(Rgb(Paint().pixel(150, kBottom - 30)), Rgb(kEnvelope));
}

// A render takes the cores: while it runs no level is worked out, however the editor is
// painted; once it is over the level comes.
TEST_F(GraphMusicTest, TheLevelWaitsForARender)
{
    const std::vector<PlaylistEntry> loud = {Entry("loud.wav", ConstantWav(2 * kRate, 10000))};
    QSignalSpy ready(editor, &CGraphDlg::EnvelopeReady);
    editor->PauseEnvelope();
    editor->SetMusic(loud, 0);
    Paint();
    EXPECT_FALSE(ready.wait(300));
    editor->ResumeEnvelope();
    ASSERT_TRUE(ready.wait(20000));
    EXPECT_EQ(Rgb(Paint().pixel(150, kBottom - 20)), Rgb(kEnvelope));

    // Music still being worked out when the render starts: that work stops, and starts again.
    const std::vector<PlaylistEntry> hours = {
        {"/no/such/long.wav", "long", 20 * 3600, 20u * 3600 * kRate}};
    editor->SetMusic(hours, 0);
    editor->PauseEnvelope();
    editor->SetMusic(loud, 1);
    Paint();
    EXPECT_FALSE(ready.wait(300));
    editor->ResumeEnvelope();
    ASSERT_TRUE(ready.wait(20000));
}

// Three entries of music over the editor at the main window's size, drawn at 1x and at 2x
// (the same drawing, each pixel doubled). With VELMIRA_SCREENS_DIR set both pictures are
// saved there, of a minute's entries; otherwise the entries are short, to spare time.
TEST(GraphMusicPictures, ThreeEntriesAtOneAndTwiceThePixels)
{
    fixture::TempDir dir;
    const QString folder = qEnvironmentVariable("VELMIRA_SCREENS_DIR");
    const int kSeconds = folder.isEmpty() ? 15 : 60;
    const int fade = folder.isEmpty() ? 5 : 10;
    const int total = kSeconds + 2 * (kSeconds - fade);
    // Mono tones whose loudness rises, pulses and falls.
    const auto music = [&](const std::string& name, double (*loudness)(double)) {
        // A 225 Hz tone (196 frames a period), its loudness set every period.
        constexpr int kPeriod = kRate / 225;
        std::vector<double> tone(kPeriod);
        for (int k = 0; k < kPeriod; ++k)
            tone[static_cast<size_t>(k)] = std::sin(2 * std::numbers::pi * k / kPeriod);
        std::vector<int> samples;
        samples.reserve(static_cast<size_t>(kSeconds) * kRate);
        for (int start = 0; start < kSeconds * kRate; start += kPeriod) {
            const double gain = 32767 * loudness(static_cast<double>(start) / (kSeconds * kRate));
            for (int k = 0; k < kPeriod && start + k < kSeconds * kRate; ++k)
                samples.push_back(static_cast<int>(gain * tone[static_cast<size_t>(k)]));
        }
        PlaylistEntry entry;
        EXPECT_EQ(ReadEntry(dir.Write(name, fixture::BuildWav(1, kRate, 16, samples)), entry).error,
                  SourceError::None);
        return entry;
    };
    const std::vector<PlaylistEntry> entries = {
        music("Morning Rise.wav", [](double u) { return 0.1 + 0.8 * u; }),
        music("Slow Tide.wav",
              [](double u) { return 0.45 + 0.3 * std::sin(2 * std::numbers::pi * 4 * u); }),
        music("Night Fall.wav", [](double u) { return 0.8 - 0.7 * u; })};

    QWidget host;
    CBeatCurve curve;
    BuildDefaultCurve(curve);
    QLabel readout;
    auto* editor = new CGraphDlg(&host);
    editor->SetUp({&curve, 30.0, &readout});
    editor->setGeometry(0, 0, 249, 135); // the main window's placeholder
    host.resize(249, 135);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    editor->grab();
    QSignalSpy ready(editor, &CGraphDlg::EnvelopeReady);
    editor->SetMusic(entries, fade);
    ASSERT_TRUE(ready.wait(60000));

    const QImage one = editor->grab().toImage();
    QImage two(editor->size() * 2, QImage::Format_RGB32);
    two.setDevicePixelRatio(2);
    editor->render(&two);
    // The second and third entries are heard from the fade before the end of the one before.
    const CGraphDlg::Rect& plot = editor->Plot();
    const auto column = [&](double seconds) {
        return plot.left + static_cast<int>((plot.right - plot.left) * (seconds / total));
    };
    for (int i : {1, 2}) {
        const int x = column(i * (kSeconds - fade));
        const int y = plot.top + 3;
        EXPECT_EQ(Rgb(one.pixel(x, y)), Rgb(kEntryMark)) << i;
        EXPECT_EQ(Rgb(two.pixel(2 * x, 2 * y)), Rgb(kEntryMark)) << i;
        EXPECT_EQ(Rgb(two.pixel(2 * x + 1, 2 * y + 1)), Rgb(kEntryMark)) << i;
        EXPECT_EQ(editor->TitleAt({x, y}).toStdString(), entries[static_cast<size_t>(i)].title);
    }
    // The level is lighter where it lies in a cross-fade band.
    EXPECT_EQ(Rgb(one.pixel(column(kSeconds - fade / 2.0), plot.bottom - 20)),
              Rgb(kEnvelopeInBand));
    EXPECT_EQ(Rgb(one.pixel(column((kSeconds - fade) * 0.8), plot.bottom - 20)), Rgb(kEnvelope));
    if (!folder.isEmpty()) {
        EXPECT_TRUE(one.save(folder + "/curve-over-music.png"));
        EXPECT_TRUE(two.save(folder + "/curve-over-music@2x.png"));
    }
}

} // namespace
