#include "app/CMixerApp.h"
#include "app/StartArguments.h"
#include "engine/text/StringTable.h"
#include "platform/SystemServices.h"
#include "res/Resources.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

void ReportNoDisplay()
{
    std::fprintf(stderr, "velmira: %s\n", LoadString(IDS_NO_DISPLAY));
}

// A display named by the environment; a platform chosen with QT_QPA_PLATFORM (offscreen,
// a framebuffer) needs none.
bool DisplayNamed()
{
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return true;
    }
    return false;
}

QtMessageHandler g_qtHandler = nullptr;

// A display that is named but cannot be reached makes Qt end the program with a fatal
// message (and abort) while the application is being made: end it with our message and
// exit code 1 instead.
void OnStartUpMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    g_qtHandler(type, context, text);
    if (type == QtFatalMsg) {
        ReportNoDisplay();
        std::_Exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    OpenMissingStandardDescriptors();
    // --help and --version answer without a display. Other options are read once Qt has
    // taken its own (-style, -platform...) from the command line.
    const StartArguments early = StartArguments::Parse(argc, argv);
    if (early.outcome == StartArguments::Outcome::Help) {
        std::fputs(StartArguments::UsageText().c_str(), stdout);
        return 0;
    }
    if (early.outcome == StartArguments::Outcome::Version) {
        std::printf("velmira %s\n", VELMIRA_VERSION);
        return 0;
    }
    if (!DisplayNamed()) {
        ReportNoDisplay();
        return 1;
    }
    g_qtHandler = qInstallMessageHandler(OnStartUpMessage);
    QApplication application(argc, argv);
    qInstallMessageHandler(g_qtHandler);
    QApplication::setApplicationName(QStringLiteral("Velmira"));
    QApplication::setWindowIcon(res::LoadAppIcon());
    QApplication::setDesktopFileName(QStringLiteral(VELMIRA_APP_ID));

    const StartArguments arguments = StartArguments::Parse(argc, argv);
    if (arguments.outcome == StartArguments::Outcome::UsageError) {
        std::fprintf(stderr, "velmira: %s\nTry 'velmira --help' for more information.\n",
                     arguments.error.c_str());
        return 2;
    }
    CMixerApp mixerApp;
    mixerApp.InitInstance(arguments.files);
    return 0;
}
