#include "ui/CFileDialog.h"

#include "audio/OutputSink.h"
#include "engine/model/MixFile.h"
#include "engine/text/StringTable.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeView>

namespace {

// Fits on the smallest screen the program runs on (800 x 600) with room for the folder
// list beside a file list whose columns all show whole.
constexpr QSize kDialogSize(760, 460);

// A name holding this anywhere (in any case) is kept as a WAV name; any other name that
// is not a FLAC name gets it added.
constexpr char kWavExtension[] = ".wav";

// The kinds of output the save dialog offers, the first chosen at first.
struct OutputKind
{
    const char* filter;
    const char* suffix;
};
constexpr OutputKind kOutputKinds[] = {{"WAV (*.wav)", "wav"}, {"FLAC (*.flac)", "flac"}};

CFileDialog::Answerer& TestAnswerer()
{
    static CFileDialog::Answerer answerer;
    return answerer;
}

QStringList RunRealDialog(const CFileDialog::Request& request)
{
    QFileDialog dialog(request.owner);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.resize(kDialogSize);
    // The name takes the room left; size, type and date are as wide as what they show.
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView")); list != nullptr) {
        QHeaderView* header = list->header();
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    if (request.mode == CFileDialog::Mode::Save)
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog](const QString& filter) {
                             for (const OutputKind& kind : kOutputKinds)
                                 if (filter == QLatin1String(kind.filter))
                                     dialog.setDefaultSuffix(QLatin1String(kind.suffix));
                         });
    const bool save =
        request.mode == CFileDialog::Mode::Save || request.mode == CFileDialog::Mode::SaveMix;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save)
        dialog.setFileMode(QFileDialog::AnyFile);
    else if (request.mode == CFileDialog::Mode::OpenFiles)
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else
        dialog.setFileMode(QFileDialog::ExistingFile);
    if (!request.initialName.isEmpty())
        dialog.selectFile(request.initialName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QStringList Ask(CFileDialog::Mode mode, QWidget* owner)
{
    const bool mix = mode == CFileDialog::Mode::OpenMix || mode == CFileDialog::Mode::SaveMix;
    const QString initialName =
        mode == CFileDialog::Mode::Save ? QStringLiteral("*.wav") : QString();
    const CFileDialog::Request request{mode, CFileDialog::Filter(mode),
                                       mix ? QString::fromUtf8(kMixFileExtension + 1)
                                           : QLatin1String(kOutputKinds[0].suffix),
                                       initialName, owner};
    QStringList chosen = TestAnswerer() ? TestAnswerer()(request) : RunRealDialog(request);
    if (!chosen.isEmpty())
        QDir::setCurrent(QFileInfo(chosen.front()).absolutePath());
    return chosen;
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
        for (const OutputKind& kind : kOutputKinds)
            filters << QLatin1String(kind.filter);
        return filters.join(QStringLiteral(";;"));
    }
    case Mode::OpenMix:
    case Mode::SaveMix:
        break;
    }
    return QString::fromUtf8(LoadString(IDS_MIX_FILE_FILTER));
}

QStringList CFileDialog::GetOpenFileNames(QWidget* owner)
{
    return Ask(Mode::OpenFiles, owner);
}

QString CFileDialog::GetSaveFileName(QWidget* owner)
{
    const QStringList chosen = Ask(Mode::Save, owner);
    if (chosen.isEmpty())
        return {};
    QString path = chosen.front();
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + QLatin1String(kOutputKinds[0].suffix);
    return path;
}

QString CFileDialog::GetOpenMixName(QWidget* owner)
{
    const QStringList chosen = Ask(Mode::OpenMix, owner);
    return chosen.isEmpty() ? QString() : chosen.front();
}

QString CFileDialog::GetSaveMixName(QWidget* owner)
{
    const QStringList chosen = Ask(Mode::SaveMix, owner);
    if (chosen.isEmpty())
        return {};
    QString path = chosen.front();
    if (!IsMixFileName(QFile::encodeName(path).toStdString()))
        path += QString::fromUtf8(kMixFileExtension);
    return path;
}

QString CFileDialog::OutputPath(const QString& chosen)
{
    if (chosen.contains(QLatin1String(kWavExtension), Qt::CaseInsensitive) ||
        OutputSink::IsFlacName(QFile::encodeName(chosen).toStdString()))
        return chosen;
    return chosen + QLatin1String(kWavExtension);
}

void CFileDialog::SetAnswerer(Answerer answerer)
{
    TestAnswerer() = std::move(answerer);
}
