#include "ui/CFileDialog.h"

#include "engine/MixFile.h"
#include "engine/StringTable.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace {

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
    const bool save =
        request.mode == CFileDialog::Mode::Save || request.mode == CFileDialog::Mode::SaveMix;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save)
        dialog.setFileMode(QFileDialog::AnyFile);
    else if (request.mode == CFileDialog::Mode::OpenFiles)
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else
        dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QStringList Ask(CFileDialog::Mode mode, QWidget* owner)
{
    const bool mix = mode == CFileDialog::Mode::OpenMix || mode == CFileDialog::Mode::SaveMix;
    const CFileDialog::Request request{
        mode, mix ? QString::fromUtf8(LoadString(IDS_MIX_FILE_FILTER)) : CFileDialog::Filter(),
        mix ? QString::fromUtf8(kMixFileExtension + 1) : QStringLiteral("wav"), owner};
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
        path += QStringLiteral(".wav");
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

void CFileDialog::SetAnswerer(Answerer answerer)
{
    TestAnswerer() = std::move(answerer);
}
