/*
 * The program's file dialogs. Each public call builds a request (mode, filter, default suffix,
 * name, owner, folder, initial filter), and Ask passes it to the answerer set by SetAnswerer or,
 * when none is set, to Qt's own non-native QFileDialog. A non-empty answer makes the first file's
 * folder the process's current folder. Choosing an output starts in a writable folder and
 * remembers the chosen folder in QSettings. A chosen name without a known ending gets the
 * extension of the format whose filter was picked.
 */
#include "ui/CFileDialog.h"

#include "audio/OutputFormat.h"
#include "engine/model/MixFile.h"
#include "engine/text/StringTable.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QSettings>
#include <QStandardPaths>
#include <QTreeView>

namespace {

// Fits on the smallest screen the program runs on (800 x 600) with room for the folder
// list beside a file list whose columns all show whole.
constexpr QSize kDialogSize(760, 460);

// The format whose save-dialog filter is `filter`; null for none.
const OutputFormat* FormatOfFilter(const QString& filter)
{
    // Compares against the exact text OutputFilter builds, so a filter that differs in any
    // character, or an empty one, matches no format and gives null.
    for (const OutputFormat& format : OutputFormat::All())
        if (filter == CFileDialog::OutputFilter(format))
            return &format;
    return nullptr;
}

// A format's extension without its dot, as Qt's default suffix.
QString Suffix(const OutputFormat& format)
{
    // The stored extension starts with its dot, so skipping one character turns ".wav" into "wav".
    return QString::fromLatin1(format.extension + 1);
}

CFileDialog::Answerer& TestAnswerer()
{
    // Empty until SetAnswerer sets one, so Ask shows the real dialog by default; SetAnswerer({})
    // brings that back.
    static CFileDialog::Answerer answerer;
    return answerer;
}

CFileDialog::Answer RunRealDialog(const CFileDialog::Request& request)
{
    QFileDialog dialog(request.owner);
    // Qt's own dialog is required here: the file list found by its object name below exists only
    // in the non-native widget.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.resize(kDialogSize);
    // The name takes the room left; size, type and date are as wide as what they show.
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView")); list != nullptr) {
        QHeaderView* header = list->header();
        // Every column is sized to its contents first; the next line then overrides column 0 alone
        // to take the remaining width.
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    // Only output saving follows the filter choice. Picking another format's filter changes the
    // suffix Qt adds to a name typed without an ending.
    if (request.mode == CFileDialog::Mode::Save)
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog](const QString& filter) {
                             if (const OutputFormat* format = FormatOfFilter(filter))
                                 dialog.setDefaultSuffix(Suffix(*format));
                         });
    // SaveMix also opens in save mode, but it keeps its single mix filter and does not react to
    // filter changes.
    const bool save =
        request.mode == CFileDialog::Mode::Save || request.mode == CFileDialog::Mode::SaveMix;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save)
        dialog.setFileMode(QFileDialog::AnyFile);
    else if (request.mode == CFileDialog::Mode::OpenFiles)
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else
        dialog.setFileMode(QFileDialog::ExistingFile);
    if (!request.folder.isEmpty())
        dialog.setDirectory(request.folder);
    if (!request.initialFilter.isEmpty()) {
        dialog.selectNameFilter(request.initialFilter);
        // The initial filter's format overrides request.defaultSuffix, so the suffix agrees with
        // the filter shown first.
        if (const OutputFormat* format = FormatOfFilter(request.initialFilter))
            dialog.setDefaultSuffix(Suffix(*format));
    }
    if (!request.initialName.isEmpty())
        dialog.selectFile(request.initialName);
    // Cancelling returns an empty Answer; callers treat empty files as "nothing chosen".
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return {dialog.selectedFiles(), dialog.selectedNameFilter()};
}

CFileDialog::Answer Ask(CFileDialog::Request request)
{
    CFileDialog::Answer answer = TestAnswerer() ? TestAnswerer()(request) : RunRealDialog(request);
    // Later relative paths resolve against the folder of the last chosen file, whether it came
    // from a real dialog or a test answerer.
    if (!answer.files.isEmpty())
        QDir::setCurrent(QFileInfo(answer.files.front()).absolutePath());
    return answer;
}

CFileDialog::Answer Ask(CFileDialog::Mode mode, QWidget* owner)
{
    // Mix modes default to the mix extension without its dot; all other modes use the first output
    // format's. Name, folder and initial filter stay empty.
    const bool mix = mode == CFileDialog::Mode::OpenMix || mode == CFileDialog::Mode::SaveMix;
    return Ask(
        {mode, CFileDialog::Filter(mode),
         mix ? QString::fromUtf8(kMixFileExtension + 1) : Suffix(OutputFormat::All().front()),
         QString(), owner, QString(), QString()});
}

// Where the last output was chosen, kept between runs with the window's place.
QSettings DialogSettings()
{
    return QSettings(QStringLiteral("velmira"), QStringLiteral("window"));
}

const QString kOutputFolderKey = QStringLiteral("dialogs/outputFolder");

bool IsWritableFolder(const QString& folder)
{
    const QFileInfo info(folder);
    return !folder.isEmpty() && info.isDir() && info.isWritable();
}

// The first folder of the output's own, the last output's and the user's music folder that
// can be written to; the home folder when none can.
QString OutputFolder(const QString& current)
{
    // Tried in order: the current output's folder, the remembered one, then Music. An empty
    // current gives an empty entry, which IsWritableFolder rejects.
    const QStringList candidates = {
        current.isEmpty() ? QString() : QFileInfo(current).absolutePath(),
        DialogSettings().value(kOutputFolderKey).toString(),
        QStandardPaths::writableLocation(QStandardPaths::MusicLocation)};
    for (const QString& folder : candidates)
        if (IsWritableFolder(folder))
            return folder;
    return QDir::homePath();
}

} // namespace

QString CFileDialog::Filter(Mode mode)
{
    switch (mode) {
    case Mode::OpenFiles:
        return QStringLiteral(
            "Audio files (*.wav *.mp3 *.m4a *.flac *.ogg *.opus *.aif *.aiff *.wv)"
            ";;All files (*)");
    case Mode::Save: {
        QStringList filters;
        for (const OutputFormat& format : OutputFormat::All())
            filters << OutputFilter(format);
        return filters.join(QStringLiteral(";;"));
    }
    case Mode::OpenMix:
        // Other programs' schedules open as new mixes beside the mix files.
        return QString::fromUtf8(LoadString(IDS_MIX_FILE_FILTER)) +
               QStringLiteral(";;Schedules of other programs (*.sbg *.gnaural)");
    case Mode::SaveMix:
        // Saving a mix offers only the mix filter, without other programs' schedules.
        break;
    }
    return QString::fromUtf8(LoadString(IDS_MIX_FILE_FILTER));
}

QString CFileDialog::OutputFilter(const OutputFormat& format)
{
    return QString::fromUtf8(format.name) + QStringLiteral(" (*") +
           QString::fromLatin1(format.extension) + QLatin1Char(')');
}

QStringList CFileDialog::GetOpenFileNames(QWidget* owner)
{
    return Ask(Mode::OpenFiles, owner).files;
}

CFileDialog::OutputChoice CFileDialog::ChooseOutput(QWidget* owner, const QString& current,
                                                    const QString& mixName)
{
    const OutputFormat* currentFormat =
        OutputFormat::ForName(QFile::encodeName(current).toStdString());
    const OutputFormat& format =
        currentFormat != nullptr ? *currentFormat : OutputFormat::All().front();
    // With no current output, the name is the mix name plus the first format's extension, e.g.
    // "Evening mix" becomes "Evening mix.wav".
    const QString name = current.isEmpty() ? mixName + QString::fromLatin1(format.extension)
                                           : QFileInfo(current).fileName();
    const Answer answer = Ask({Mode::Save, Filter(Mode::Save), Suffix(format), name, owner,
                               OutputFolder(current), OutputFilter(format)});
    if (answer.files.isEmpty())
        return {};
    const QString& chosen = answer.files.front();
    // The folder is remembered only when a file was actually chosen.
    DialogSettings().setValue(kOutputFolderKey, QFileInfo(chosen).absolutePath());
    // An answer whose filter names no format, such as a test answer with no filter, yields null
    // here, and OutputPath then falls back to the first format.
    return {chosen, OutputPath(chosen, FormatOfFilter(answer.filter))};
}

QString CFileDialog::GetOpenMixName(QWidget* owner)
{
    const QStringList chosen = Ask(Mode::OpenMix, owner).files;
    return chosen.isEmpty() ? QString() : chosen.front();
}

QString CFileDialog::GetSaveMixName(QWidget* owner)
{
    const QStringList chosen = Ask(Mode::SaveMix, owner).files;
    if (chosen.isEmpty())
        return {};
    QString path = chosen.front();
    // The mix extension is appended only when the name lacks it, so "set.mix" is not doubled.
    if (!IsMixFileName(QFile::encodeName(path).toStdString()))
        path += QString::fromUtf8(kMixFileExtension);
    return path;
}

QString CFileDialog::OutputPath(const QString& chosen, const OutputFormat* format)
{
    // A name that already maps to a format is kept as typed. Otherwise the extension is added,
    // e.g. "Evening mix" with a null format becomes "Evening mix.wav".
    if (OutputFormat::ForName(QFile::encodeName(chosen).toStdString()) != nullptr)
        return chosen;
    const OutputFormat& added = format != nullptr ? *format : OutputFormat::All().front();
    return chosen + QString::fromLatin1(added.extension);
}

void CFileDialog::SetAnswerer(Answerer answerer)
{
    TestAnswerer() = std::move(answerer);
}
