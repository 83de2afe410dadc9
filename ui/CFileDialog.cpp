#include "ui/CFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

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
    if (request.mode == CFileDialog::Mode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog](const QString& filter) {
                             for (const OutputKind& kind : kOutputKinds)
                                 if (filter == QLatin1String(kind.filter))
                                     dialog.setDefaultSuffix(QLatin1String(kind.suffix));
                         });
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFiles);
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QStringList Ask(CFileDialog::Mode mode, QWidget* owner)
{
    const QString filter =
        mode == CFileDialog::Mode::Save ? CFileDialog::SaveFilter() : CFileDialog::Filter();
    const CFileDialog::Request request{mode, filter, QLatin1String(kOutputKinds[0].suffix), owner};
    QStringList chosen = TestAnswerer() ? TestAnswerer()(request) : RunRealDialog(request);
    if (!chosen.isEmpty())
        QDir::setCurrent(QFileInfo(chosen.front()).absolutePath());
    return chosen;
}

} // namespace

QString CFileDialog::Filter()
{
    return QStringLiteral("Windows PCM (*.wav)");
}

QString CFileDialog::SaveFilter()
{
    QStringList filters;
    for (const OutputKind& kind : kOutputKinds)
        filters << QLatin1String(kind.filter);
    return filters.join(QStringLiteral(";;"));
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

void CFileDialog::SetAnswerer(Answerer answerer)
{
    TestAnswerer() = std::move(answerer);
}
