#include "UiTestSupport.h"

#include "app/CMixerApp.h"
#include "engine/text/StringTable.h"
#include "res/DialogTemplate.h"
#include "res/Resources.h"
#include "ui/CMixerDlg.h"
#include "ui/CMixingDlg.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using uitest::MessageLog;
using uitest::Poller;

namespace {

TEST(StartUp, ScreenCheckShowsTheMessageOrRunsTheMainWindow)
{
    struct Case
    {
        ScreenSetting screen;
        bool starts;
    };
    const Case cases[] = {
        {{800, 600, 15}, true},  {{1024, 768, 32}, true}, {{799, 600, 32}, false},
        {{800, 599, 32}, false}, {{800, 600, 8}, false},  {{800, 600, 14}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.screen.width << "x" << c.screen.height << "x" << c.screen.bitsPerPixel);
        EXPECT_EQ(CMixerApp::MeetsMinimum(c.screen), c.starts);
        MessageLog messages;
        bool mainWindowRan = false;
        Poller closeMainWindow([&] {
            auto* main = qobject_cast<CMixerDlg*>(QApplication::activeModalWidget());
            if (main == nullptr)
                return false;
            mainWindowRan = true;
            main->close();
            return true;
        });
        CMixerApp app;
        app.InitInstance(c.screen);

        EXPECT_EQ(mainWindowRan, c.starts);
        if (c.starts) {
            EXPECT_TRUE(messages.shown.empty());
        } else {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
            EXPECT_EQ(messages.shown[0].text, QString::fromUtf8(LoadString(IDS_SCREEN_TOO_SMALL)));
        }
    }
    // The offscreen test screen itself is large enough.
    EXPECT_TRUE(CMixerApp::MeetsMinimum(CMixerApp::ReadScreen()));
}

TEST(StartUp, MessageBoxCarriesTheCaptionTheIconOfItsKindAndTheAnswer)
{
    struct Case
    {
        MessageKind kind;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton click;
        MessageAnswer answer;
    };
    const Case cases[] = {
        {MessageKind::Warning, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok,
         MessageAnswer::Ok},
        {MessageKind::Question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Yes, MessageAnswer::Yes},
        {MessageKind::Question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::No, MessageAnswer::No},
        {MessageKind::Error, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok,
         MessageAnswer::Ok},
    };
    for (const Case& c : cases) {
        QString caption;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        Poller answer([&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return false;
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            QTest::mouseClick(box->button(c.click), Qt::LeftButton);
            return true;
        });
        EXPECT_EQ(CMessageBox::Show(nullptr, "Line one\n\tLine two", c.kind), c.answer);
        EXPECT_EQ(caption, "Velmira");
        EXPECT_EQ(text, "Line one\n\tLine two");
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(buttons, c.buttons);
    }
}

// The program itself, started with the environment given and its stderr read back.
int RunProgram(const std::vector<std::string>& environment, std::string& err)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    std::vector<std::string> env = environment;
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = VELMIRA_APP;
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        err.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    if (failed != 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(StartUp, WithoutADisplayTheProgramSaysSoAndExitsWithOne)
{
    const char* home = std::getenv("HOME");
    const std::string base = std::string("HOME=") + (home != nullptr ? home : "/");
    // No display named at all, and one named that no server answers.
    for (const std::vector<std::string>& environment :
         {std::vector<std::string>{base}, std::vector<std::string>{base, "DISPLAY=:4242"}}) {
        SCOPED_TRACE(environment.back());
        std::string err;
        EXPECT_EQ(RunProgram(environment, err), 1);
        EXPECT_NE(err.find(std::string("velmira: ") + LoadString(IDS_NO_DISPLAY) + "\n"),
                  std::string::npos)
            << err;
    }
}

// Message boxes set no tab stops: the screen message lists each requirement on a line of its
// own, as "name: value".
TEST(StartUp, ScreenMessageReadsAsAList)
{
    const QString text = QString::fromUtf8(LoadString(IDS_SCREEN_TOO_SMALL));
    EXPECT_FALSE(text.contains(QLatin1Char('\t')));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const char* requirement :
         {"Screen width: 800 pixels", "Screen height: 600 pixels", "Color quality: 16/24/32 bits"})
        EXPECT_TRUE(lines.contains(QStringLiteral("- ") + QLatin1String(requirement)))
            << requirement;
}

// The mixing window and the message boxes stand on the main window's ground colour and speak
// in its font, down to their labels and buttons.
TEST(StartUp, MixingWindowAndMessageBoxesWearTheSkin)
{
    const auto expectSkin = [](QWidget* window, const char* what) {
        SCOPED_TRACE(what);
        for (QWidget* part : {window, static_cast<QWidget*>(window->findChild<QLabel*>()),
                              static_cast<QWidget*>(window->findChild<QPushButton*>())}) {
            ASSERT_NE(part, nullptr);
            EXPECT_EQ(part->palette().color(QPalette::Window), res::BaseGrey());
            EXPECT_EQ(part->palette().color(QPalette::WindowText), QColor(Qt::black));
            EXPECT_EQ(part->font(), DialogFont());
        }
    };
    CMixingDlg mixing;
    expectSkin(&mixing, "mixing window");

    bool seen = false;
    Poller answer([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return false;
        seen = true;
        expectSkin(box, "message box");
        box->button(QMessageBox::Ok)->click();
        return true;
    });
    CMessageBox::Show(nullptr, "Skin", MessageKind::Warning);
    EXPECT_TRUE(seen);
}

} // namespace
