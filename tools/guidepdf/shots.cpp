// Takes the user's guide's screenshots at build time from the real windows, offscreen at a
// device pixel ratio of 2:
//   velmira-guideshots <folder>
// Each step drives the main window as a user would (the file dialogs answered with small
// WAV files named like songs) and checks that the window shows what the step did before
// its picture is taken. Any step that does not come out as planned ends the tool with a
// non-zero status and no further pictures, so the guide is never built with a stale or
// missing picture.

#include "engine/model/CurvePresets.h"
#include "engine/model/MixSettings.h"
#include "engine/model/PlaylistEntry.h"
#include "engine/run/ProgressFigures.h"
#include "res/ResourceIds.h"
#include "ui/CFileDialog.h"
#include "ui/CMessageBox.h"
#include "ui/CMixerDlg.h"
#include "ui/CMixingDlg.h"
#include "ui/CurvePanel.h"
#include "ui/PlaylistTable.h"
#include "ui/graph/CGraphDlg.h"
#include "ui/graph/PointEditDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kPixelRatio = 2;

// The songs of the example playlist: a title and a length in seconds.
struct Song
{
    const char* title;
    int seconds;
};

const Song kSongs[] = {
    {"Morning Tide", 252},
    {"Harbour Lights", 303},
    {"Slow River", 387},
    {"Night Garden", 228},
};

const char* const kPreset = "Sleep";
const char* const kOutputName = "Evening mix";

// A step that did not come out as planned.
struct StepFailed : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

void Check(bool condition, const std::string& what)
{
    if (!condition)
        throw StepFailed(what);
}

void PutU16(std::ofstream& out, uint16_t value)
{
    const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    out.write(bytes, 2);
}

void PutU32(std::ofstream& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.put(static_cast<char>((value >> shift) & 0xFF));
}

// An 8-bit mono WAV file at 11025 Hz whose samples are a hole in the file: a song-long
// playlist entry that costs no disk space (it is never played; the pictures need only its
// length).
std::string WriteSong(const QString& folder, const Song& song)
{
    constexpr uint32_t kRate = 11025;
    const uint32_t dataBytes = static_cast<uint32_t>(song.seconds) * kRate;
    const std::string path =
        QFile::encodeName(folder + QLatin1Char('/') + QString::fromUtf8(song.title) +
                          QStringLiteral(".wav"))
            .toStdString();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write("RIFF", 4);
        PutU32(out, 36 + dataBytes);
        out.write("WAVEfmt ", 8);
        PutU32(out, 16);
        PutU16(out, 1); // PCM
        PutU16(out, 1); // mono
        PutU32(out, kRate);
        PutU32(out, kRate); // bytes a second
        PutU16(out, 1);     // bytes a frame
        PutU16(out, 8);     // bits
        out.write("data", 4);
        PutU32(out, dataBytes);
        Check(static_cast<bool>(out), "cannot write " + path);
    }
    std::filesystem::resize_file(path, std::filesystem::file_size(path) + dataBytes);
    return path;
}

// The window's picture, checked: at the ratio's device pixels and not one flat colour.
void Save(QWidget& window, const QString& folder, const char* name)
{
    window.repaint();
    QApplication::processEvents();
    const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    Check(image.size() == window.size() * kPixelRatio,
          std::string(name) + ": the picture is not at a pixel ratio of 2");
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += image.height() / 16 + 1)
        for (int x = 0; x < image.width(); x += image.width() / 16 + 1)
            colours.insert(image.pixel(x, y));
    Check(colours.size() > 4, std::string(name) + ": the picture is empty");
    const QString path = folder + QLatin1Char('/') + QString::fromUtf8(name);
    Check(image.save(path, "PNG"), std::string(name) + ": cannot write " + path.toStdString());
    std::printf("  %s\n", name);
}

template <class T> T* Child(QWidget& window, int id)
{
    T* child = window.findChild<T*>(QString::number(id));
    Check(child != nullptr, "control " + std::to_string(id) + " not found");
    return child;
}

void Click(QWidget& window, int command)
{
    Child<QAbstractButton>(window, command)->click();
    QApplication::processEvents();
}

// The mixing window as it shows a moment of the mix: a little over half-way through the
// second song, at a speed of about 50 times real time. The figures and texts are the run's
// own (ProgressFigures); nothing is rendered.
void ShowMixingMoment(CMixingDlg& mixing, const std::vector<PlaylistEntry>& entries)
{
    const MixSettings settings;
    constexpr uint32_t kRate = kOutputRate;
    const uint32_t fadeFrames = static_cast<uint32_t>(settings.fadeSeconds) * kRate;
    const uint32_t totalFrames =
        static_cast<uint32_t>(TotalMixFrames(entries, settings.fadeSeconds));
    const uint32_t entryFrames = entries[1].frames - 2 * fadeFrames;
    const uint32_t frameInEntry = entryFrames / 100 * 57;
    const uint32_t totalCount = entries[0].frames - fadeFrames + frameInEntry;
    const int elapsed = static_cast<int>(totalCount / kRate / 50);
    const ProgressFigures figures =
        ProgressFigures::Make(totalCount, totalFrames, frameInEntry, entryFrames, 1,
                              static_cast<int>(entries.size()), entries[1].title, elapsed);

    Child<QProgressBar>(mixing, IDC_PROGRESS_CURRENT)->setValue(figures.current);
    Child<QProgressBar>(mixing, IDC_PROGRESS_TOTAL)->setValue(figures.completed);
    const std::pair<int, const std::string&> texts[] = {
        {IDC_CURRENT, figures.currentText}, {IDC_COMPLETED, figures.completedText},
        {IDC_FILES, figures.filesText},     {IDC_FILE_NAME, figures.fileName},
        {IDC_ELAPSED, figures.elapsedText}, {IDC_REMAINING, figures.remainingText},
    };
    for (const auto& [id, text] : texts)
        Child<QLabel>(mixing, id)->setText(QString::fromStdString(text));
}

void TakeShots(const QString& folder)
{
    QTemporaryDir songsDir;
    Check(songsDir.isValid(), "cannot make a temporary folder");
    QStringList songs;
    for (const Song& song : kSongs)
        songs << QFile::decodeName(WriteSong(songsDir.path(), song).c_str());
    const QString output = songsDir.path() + QLatin1Char('/') + QString::fromUtf8(kOutputName);

    // Every file dialog answers with the next of these; any message is a failed step.
    QList<QStringList> answers = {songs, {output}};
    CFileDialog::SetAnswerer([&answers](const CFileDialog::Request&) {
        return answers.isEmpty() ? QStringList() : answers.takeFirst();
    });
    QString message;
    CMessageBox::SetAnswerer([&message](const CMessageBox::Request& request) {
        message = request.text;
        return MessageAnswer::Ok;
    });
    const auto noMessage = [&message](const char* step) {
        Check(message.isEmpty(),
              std::string(step) + ": unexpected message: " + message.toStdString());
    };

    CMixerDlg window;
    window.show();
    QApplication::processEvents();
    Save(window, folder, "main-window.png");

    Click(window, ID_ADD);
    noMessage("Add");
    auto* playlist = Child<PlaylistTable>(window, IDC_PLAYLIST);
    Check(playlist->count() == static_cast<int>(std::size(kSongs)),
          "Add: the songs are not listed");
    Save(window, folder, "quick-start-music.png");

    auto* presets = Child<QComboBox>(window, IDC_PRESET);
    const int preset = presets->findText(QString::fromUtf8(kPreset));
    Check(preset >= 0, "the preset chooser has no " + std::string(kPreset));
    // As the chooser's list reports a choice.
    emit presets->activated(preset);
    QApplication::processEvents();
    Check(MatchingPreset(window.GetCurve()) == FindCurvePreset(kPreset),
          "the curve is not the preset's");
    Check(presets->currentText() == QString::fromUtf8(kPreset), "the preset is not shown chosen");
    Save(window, folder, "quick-start-preset.png");

    Click(window, ID_OUTPUT);
    noMessage("Output");
    // A name without an ending takes the first type's, WAV's.
    Check(Child<QLabel>(window, IDC_OUTPUT_NAME)->text() ==
              QString::fromUtf8(kOutputName) + QStringLiteral(".wav"),
          "Output: the output name is not shown");
    Save(window, folder, "quick-start-output.png");

    // Larger, the playlist and the curve take the room.
    const QSize least = window.size();
    window.resize(1200, 760);
    Check(window.findChild<CGraphDlg*>()->width() > 700, "Larger: the curve editor did not grow");
    Save(window, folder, "main-window-large.png");

    // The music's lane, holding the Sleep preset's ending, with the beat faint behind it.
    auto* curvePanel = window.findChild<CurvePanel*>();
    Check(curvePanel != nullptr, "Lane: the window has no curve panel");
    curvePanel->ChooseLane(Lane::Music);
    Check(curvePanel->LaneChooser()->currentText() == QStringLiteral("Music"),
          "Lane: the music's lane is not shown chosen");
    Check(curvePanel->Graph()->Curve()->GetCount() > 2,
          "Lane: the music's lane does not hold the Sleep preset's ending");
    Save(window, folder, "curve-lane.png");
    curvePanel->ChooseLane(std::nullopt);

    // The curve zoomed in on the first songs, and the point dialog of its second point.
    auto* graph = window.findChild<CGraphDlg*>();
    graph->ZoomAt(0.0, 3.0);
    Check(graph->View().IsZoomed(), "Zoom: the curve editor did not zoom");
    Save(*graph, folder, "curve-zoomed.png");
    bool dialogShown = false;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<PointEditDialog*>(QApplication::activeModalWidget())) {
            dialogShown = true;
            Save(*dialog, folder, "point-dialog.png");
            dialog->reject();
        }
    });
    graph->EditPoint(1);
    Check(dialogShown, "Point: the point dialog did not open");
    graph->ZoomToFit();
    window.resize(least);

    // An Opus output: the check after a mix comes on by itself.
    answers << QStringList{output + QStringLiteral(".opus")};
    Click(window, ID_OUTPUT);
    noMessage("Opus output");
    Check(Child<QCheckBox>(window, IDC_VERIFY)->isChecked(),
          "Opus output: the check after a mix is not on");
    Save(window, folder, "check-after-mix.png");

    std::vector<PlaylistEntry> entries;
    for (const QString& song : songs) {
        PlaylistEntry entry;
        Check(ReadEntry(QFile::encodeName(song).toStdString(), entry).error == SourceError::None,
              "cannot read " + song.toStdString());
        entries.push_back(entry);
    }
    CMixingDlg mixing(&window);
    ShowMixingMoment(mixing, entries);
    mixing.show();
    QApplication::processEvents();
    Check(Child<QLabel>(mixing, IDC_FILES)->text() == QStringLiteral("Files 2 / 4"),
          "Mixing: the files figure is not shown");
    Save(mixing, folder, "mixing-window.png");
    mixing.hide();
    noMessage("Mixing");

    CFileDialog::SetAnswerer({});
    CMessageBox::SetAnswerer({});
}

// Runs one of the command-line programs to its end; a failure ends the step.
void RunProgram(const char* program, const QStringList& arguments)
{
    QProcess process;
    process.start(QString::fromUtf8(program), arguments);
    Check(process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
              process.exitCode() == 0,
          std::string(program) + ": " + process.readAllStandardError().toStdString());
}

// velmira-check's plot of a mix that velmira-render wrote into Opus at its lowest quality: a
// minute and a half of the Sleep preset over a quiet song.
void DrawCheckPlot(const QString& folder)
{
    QTemporaryDir dir;
    Check(dir.isValid(), "cannot make a temporary folder");
    const QString song = QFile::decodeName(WriteSong(dir.path(), {"Quiet song", 90}).c_str());
    const QString mix = dir.path() + QStringLiteral("/mix.opus");
    RunProgram(VELMIRA_RENDER, {"-q", "-o", mix, "--preset", "sleep", "--quality", "64", song});
    const QString plot = folder + QStringLiteral("/check-plot.png");
    RunProgram(VELMIRA_CHECK, {"-q", "--plot", plot, mix});
    Check(QImage(plot).width() > 0, "the check's plot was not drawn");
    std::printf("  check-plot.png\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmira-guideshots <folder>\n");
        return 2;
    }
    // No display is needed, whatever the build machine has.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", QByteArray::number(kPixelRatio));
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    try {
        Check(QDir().mkpath(folder), "cannot make " + folder.toStdString());
        Check(app.devicePixelRatio() == kPixelRatio, "the screen's pixel ratio is not 2");
        TakeShots(folder);
        DrawCheckPlot(folder);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "velmira-guideshots: %s\n", failure.what());
        return 1;
    }
    return 0;
}
