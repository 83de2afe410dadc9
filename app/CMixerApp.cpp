#include "app/CMixerApp.h"

#include "engine/text/StringTable.h"
#include "ui/CMessageBox.h"
#include "ui/CMixerDlg.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QTimer>

ScreenSetting CMixerApp::ReadScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return {};
    const QSize size = screen->size();
    return {size.width(), size.height(), screen->depth()};
}

bool CMixerApp::MeetsMinimum(const ScreenSetting& screen)
{
    // The message names 16 bits; a 15-bit display passes.
    return screen.width >= 800 && screen.height >= 600 && screen.bitsPerPixel >= 15;
}

void CMixerApp::InitInstance(const std::vector<std::string>& files)
{
    InitInstance(ReadScreen(), files);
}

void CMixerApp::InitInstance(const ScreenSetting& screen, const std::vector<std::string>& files)
{
    if (!MeetsMinimum(screen)) {
        CMessageBox::ShowString(nullptr, IDS_SCREEN_TOO_SMALL, MessageKind::Error);
        return;
    }
    CMixerDlg dialog;
    QStringList paths;
    for (const std::string& file : files)
        paths << QFile::decodeName(file.c_str());
    // Once the window shows, so that any message stands over it: first the mix a run that
    // ended without saving left behind, then the files of the command line.
    QTimer::singleShot(0, &dialog, [&dialog, paths] {
        dialog.OfferRecovery();
        if (!paths.isEmpty())
            dialog.OpenFiles(paths);
    });
    dialog.DoModal();
}
