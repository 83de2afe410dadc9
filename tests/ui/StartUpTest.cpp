/*
 * Exercises the program's start-up through the seams it exposes: the screen check in
 * CMixerApp::InitInstance, the boxes CMessageBox::Show builds, command-line parsing by
 * StartArguments, files opened from the command line, and the skin and focus marks of the dialogs.
 * Most tests run windows in this process and drive them with a uitest::Poller whose step fires
 * from whatever modal or main event loop is running, so each Poller is created before the blocking
 * call it reacts to. A MessageLog swaps the real boxes for a recorded answerer while it lives;
 * tests that inspect a real QMessageBox create none. Two tests instead spawn the built program
 * through RunProgram and read back its combined stdout and stderr.
 */
#include "UiTestSupport.h"

#include "app/CMixerApp.h"
#include "app/StartArguments.h"
#include "engine/model/MixFile.h"
#include "engine/text/StringTable.h"
#include "res/DialogTemplate.h"
#include "res/Resources.h"
#include "support/RunProgram.h"
#include "ui/CMessageBox.h"
#include "ui/CMixerDlg.h"
#include "ui/CMixingDlg.h"
#include "ui/PlaylistTable.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

using uitest::FindWindow;
using uitest::MessageLog;
using uitest::Poller;

namespace {

TEST(StartUp, ScreenCheckShowsTheMessageOrRunsTheMainWindow)
{
    // One screen setting and whether the start-up check should let the main window run on it.
    struct Case
    {
        ScreenSetting screen;
        bool starts;
    };
    // Each refused case misses one limit by a single step: width 799, height 599, or a depth of 8
    // or 14. At 800x600, a depth of 15 passes and 14 fails.
    const Case cases[] = {
        {{800, 600, 15}, true},  {{1024, 768, 32}, true}, {{799, 600, 32}, false},
        {{800, 599, 32}, false}, {{800, 600, 8}, false},  {{800, 600, 14}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.screen.width << "x" << c.screen.height << "x" << c.screen.bitsPerPixel);
        // The static rule is checked on its own first, so a failure here is told apart from the
        // window handling that follows.
        EXPECT_EQ(CMixerApp::MeetsMinimum(c.screen), c.starts);
        // Made per case so it records only this case's messages; its destructor clears the
        // answerer before the next case installs its own.
        MessageLog messages;
        bool mainWindowRan = false;
        // Must exist before InitInstance runs the main window. The step closes the window as soon
        // as it is visible so the test can go on, and records that it was seen.
        Poller closeMainWindow([&] {
            auto* main = FindWindow<CMixerDlg>();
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
            // ASSERT leaves the test before shown[0] is read when the count is wrong.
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
    // What Show is asked for, the icon and buttons the real QMessageBox should carry, the button
    // the Poller clicks, and the answer Show must return.
    struct Case
    {
        MessageKind kind;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton click;
        MessageAnswer answer;
    };
    // Question appears twice so that both Yes and No are traced back to their answers.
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
        // With no MessageLog, Show opens a real modal box. The step copies its caption, text, icon
        // and buttons before clicking, since the click ends the box's modal loop.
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
        // The text holds a newline and a tab, to show that Show passes it through unchanged.
        EXPECT_EQ(CMessageBox::Show(nullptr, "Line one\n\tLine two", c.kind), c.answer);
        EXPECT_EQ(caption, "Velmira Mixer") << "the main window's title";
        EXPECT_EQ(text, "Line one\n\tLine two");
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(buttons, c.buttons);
    }

    // Alt and the underlined letter answer the boxes.
    const std::pair<Qt::Key, MessageAnswer> mnemonics[] = {
        {Qt::Key_S, MessageAnswer::Save},
        {Qt::Key_D, MessageAnswer::Discard},
        {Qt::Key_C, MessageAnswer::Cancel},
    };
    // Each mnemonic gets its own Poller; the key is copied into the capture by name so the lambda
    // holds its own value rather than the binding.
    for (const auto& [key, answer] : mnemonics) {
        Poller press([key = key] {
            // A mnemonic reaches only the active window.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return false;
            // Activation is not immediate, so the step asks for it and returns false to retry on
            // the next tick, instead of sending a key that would be lost.
            if (QApplication::activeWindow() != box) {
                box->activateWindow();
                return false;
            }
            QTest::keyClick(box, key, Qt::AltModifier);
            // A key that answers nothing leaves the box open: close it so that the test ends.
            QTimer::singleShot(200, box, [box] { box->done(QMessageBox::Cancel); });
            return true;
        });
        EXPECT_EQ(CMessageBox::Show(nullptr, "Changed", MessageKind::UnsavedChanges), answer)
            << key;
    }
    // Alt+N on a Question box must pick No. The fallback timer would answer Yes, so a key that did
    // nothing makes the check fail instead of passing by accident.
    Poller pressYes([] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return false;
        if (QApplication::activeWindow() != box) {
            box->activateWindow();
            return false;
        }
        QTest::keyClick(box, Qt::Key_N, Qt::AltModifier);
        QTimer::singleShot(200, box, [box] { box->done(QMessageBox::Yes); });
        return true;
    });
    EXPECT_EQ(CMessageBox::Show(nullptr, "Sure?", MessageKind::Question), MessageAnswer::No);
}

// The program itself, started with the environment and arguments given; what it writes to
// stdout and stderr is read back into `output`.
int RunProgram(const std::vector<std::string>& environment, std::string& output,
               std::vector<std::string> args = {})
{
    // The write end receives both the child's stdout and stderr; the child closes its inherited
    // copy of the read end.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    // Copied because envp needs mutable char pointers, and the copies have to outlive posix_spawn.
    std::vector<std::string> env = environment;
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    // The program's path becomes argv[0], which posix_spawn also uses as the file to run, with no
    // PATH search.
    args.insert(args.begin(), VELMIRA_APP);
    const std::vector<char*> argv = fixture::ArgvOf(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    // The parent closed its write end just before this, so read returns 0 only once every holder
    // of that end has exited. Reading to the end before waitpid keeps a child that writes more
    // than the pipe holds from blocking forever.
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    // If spawning failed, no process exists to wait for, so -1 is returned before waitpid is
    // called.
    if (failed != 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return fixture::ExitCodeOf(status);
}

// Only HOME is handed to the child, so it starts without DISPLAY or any other variable of the
// test's environment; an unset HOME becomes "/".
std::string HomeEnvironment()
{
    const char* home = std::getenv("HOME");
    return std::string("HOME=") + (home != nullptr ? home : "/");
}

TEST(StartUp, WithoutADisplayTheProgramSaysSoAndExitsWithOne)
{
    const std::string base = HomeEnvironment();
    // No display named at all, and one named that no server answers.
    for (const std::vector<std::string>& environment :
         {std::vector<std::string>{base}, std::vector<std::string>{base, "DISPLAY=:4242"}}) {
        // back() names the case: the HOME entry alone, or the DISPLAY entry.
        SCOPED_TRACE(environment.back());
        std::string err;
        // The message is searched for anywhere in the combined output, so lines printed around it
        // by the program or by Qt do not matter.
        EXPECT_EQ(RunProgram(environment, err), 1);
        EXPECT_NE(err.find(std::string("velmira: ") + LoadString(IDS_NO_DISPLAY) + "\n"),
                  std::string::npos)
            << err;
    }
}

// --help and --version answer without a display, even past an option Qt would take.
TEST(StartUp, HelpAndVersionAnswerWithoutADisplay)
{
    std::string output;
    // The whole output must be the version line alone, with nothing else on stdout or stderr.
    EXPECT_EQ(RunProgram({HomeEnvironment()}, output, {"-style", "fusion", "--version"}), 0);
    EXPECT_EQ(output, std::string("velmira ") + VELMIRA_VERSION + "\n");
    output.clear();
    EXPECT_EQ(RunProgram({HomeEnvironment()}, output, {"--help"}), 0);
    // The output must equal UsageText exactly; the search below also pins the text of its first
    // line.
    EXPECT_EQ(output, StartArguments::UsageText());
    EXPECT_NE(output.find("Usage: velmira [FILE...]"), std::string::npos);
}

TEST(StartUp, ArgumentsAreFilesInOrderMadeAbsolute)
{
    using Outcome = StartArguments::Outcome;
    // Relative arguments are expected to be joined to this directory, which is read once here.
    const std::string here = std::filesystem::current_path().string();
    struct Case
    {
        std::vector<const char*> args;
        Outcome outcome;
        std::vector<std::string> files;
    };
    // No arguments run with no files; "sub/../c.velmira" is normalised. After "--", words that
    // look like options are files, and a lone "-" is a file too. "-h" or "--version" wins over
    // files and even over an unknown option placed before it, while any other unknown option, or
    // an empty argument, is a usage error.
    const Case cases[] = {
        {{}, Outcome::Run, {}},
        {{"b.wav", "/music/a.flac", "sub/../c.velmira"},
         Outcome::Run,
         {here + "/b.wav", "/music/a.flac", here + "/c.velmira"}},
        {{"--", "-x.wav", "--help"}, Outcome::Run, {here + "/-x.wav", here + "/--help"}},
        {{"-", "a.wav"}, Outcome::Run, {here + "/-", here + "/a.wav"}},
        {{"a.wav", "-h"}, Outcome::Help, {}},
        {{"--bogus", "--version"}, Outcome::Version, {}},
        {{"a.wav", "--bogus"}, Outcome::UsageError, {}},
        {{""}, Outcome::UsageError, {}},
    };
    for (const Case& c : cases) {
        // A fixed program name stands first, as a shell passes it; the trace counts only the
        // arguments after it.
        std::vector<const char*> argv = {"velmira"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(testing::Message() << argv.size() - 1 << " arguments, first "
                                        << (c.args.empty() ? "none" : c.args.front()));
        const StartArguments parsed =
            StartArguments::Parse(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(parsed.outcome, c.outcome);
        EXPECT_EQ(parsed.files, c.files);
        // An error text must be set exactly when the outcome is a usage error.
        EXPECT_EQ(parsed.error.empty(), c.outcome != Outcome::UsageError);
    }
}

// The files of the command line open in the main window once it shows: a mix file as the
// mix, then the music files join the playlist in the order given; a refused file is named
// as Add names it and the files after it still go in.
TEST(StartUp, FilesOfTheCommandLineOpenInTheMainWindow)
{
    // Two valid WAVs whose lengths show as 4 and 3 seconds in the playlist, a two-byte file that
    // is not audio, and a mix file listing only the first WAV.
    fixture::TempDir dir;
    const std::string first = dir.Write("first.wav", fixture::BuildPatternWav(44100 * 4));
    const std::string second = dir.Write("second.wav", fixture::BuildPatternWav(22050 * 3, 22050));
    const std::string bad = dir.Write("bad.wav", {'n', 'o'});
    const std::string mixPath = dir.Path("evening.velmira");
    MixDocument mix;
    mix.playlist = {first};
    mix.settings.fadeSeconds = 0;
    mix.settings.beatMode = BeatMode::Slider;
    std::string error;
    ASSERT_TRUE(WriteMixFile(mixPath, mix, error)) << error;
    // The refusal is built as the test expects Add to word it: the invalid-file message, a blank
    // line, the path with its reason, then the details text.
    const std::string refusal = std::string(LoadString(IDS_INVALID_WAV)) + "\n\n" + bad +
                                ": not an audio file" + LoadString(IDS_INVALID_WAV_DETAILS);
    const QString caption = QStringLiteral("Velmira Mixer");

    struct Case
    {
        std::vector<std::string> files;
        std::vector<std::string> entries;
        QString title;
        std::vector<std::string> messages;
    };
    // In the first case, the bad file between two good ones is refused with one message while the
    // others still join in order. In the second, the mix file given after a WAV still opens first
    // as the mix, so its track comes before "second" and the title gains the mix file's name.
    const Case cases[] = {
        {{second, bad, first}, {"[00:00:03]  second", "[00:00:04]  first"}, caption, {refusal}},
        {{second, mixPath},
         {"[00:00:04]  first", "[00:00:03]  second"},
         caption + " - evening.velmira",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString() + ", " + std::to_string(c.files.size()) + " files");
        // Discard answers any unsaved-changes question; such prompts are filtered out below before
        // the texts are compared.
        MessageLog messages(MessageAnswer::Discard);
        std::vector<std::string> entries;
        QString title;
        // Caps the wait for entries loaded after the window shows at 20 s. Past that, the step
        // reads whatever the list holds, so a shortfall appears in the comparison instead of
        // hanging the test.
        QElapsedTimer clock;
        clock.start();
        Poller closeMainWindow([&] {
            auto* main = FindWindow<CMixerDlg>();
            if (main == nullptr)
                return false;
            auto* list = qobject_cast<PlaylistTable*>(main->GetDlgItem(IDC_PLAYLIST));
            if (static_cast<size_t>(list->count()) < c.entries.size() && clock.elapsed() < 20000)
                return false;
            for (int i = 0; i < list->count(); ++i)
                entries.push_back(list->EntryText(i).toStdString());
            title = main->windowTitle();
            main->close();
            return true;
        });
        CMixerApp app;
        // A screen large enough to pass the check, with this case's files as the command line.
        app.InitInstance({1024, 768, 32}, c.files);

        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(title.toStdString(), c.title.toStdString());
        std::vector<std::string> shown;
        for (const CMessageBox::Request& request : messages.shown)
            if (request.kind != MessageKind::UnsavedChanges)
                shown.push_back(request.text.toStdString());
        EXPECT_EQ(shown, c.messages);
    }
}

// Message boxes set no tab stops: the screen message lists each requirement on a line of its
// own, as "name: value".
TEST(StartUp, ScreenMessageReadsAsAList)
{
    // Each requirement must appear as a whole line after a "- " bullet among the lines split at
    // newlines.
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
    // Checks the window, its first label and its first push button. A missing label or button
    // fails the ASSERT, which returns only from this lambda.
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
    // Constructed but never shown: palette and font must already be set at construction.
    CMixingDlg mixing;
    expectSkin(&mixing, "mixing window");

    bool seen = false;
    // No MessageLog is active, so a real box appears and is checked from inside its own modal loop
    // before OK closes it.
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

// The pixels of the skin's text colour along the line 3 pixels below a control's top, where
// the focus mark runs (a text's glyphs never reach it).
int MarkPixels(QWidget& control)
{
    // Skips 3 pixels at each end of the row to keep clear of the border. Callers count a control
    // as marked when more than a quarter of its width is dark on that row.
    const QImage image = control.grab().toImage();
    int dark = 0;
    for (int x = 3; x < control.width() - 3; ++x)
        dark += image.pixelColor(x, 3) == QColor(Qt::black) ? 1 : 0;
    return dark;
}

// The mixing window's Cancel and the main window's choosers show where the keys go with a
// dotted line in the skin's text colour; without the focus, none.
TEST(StartUp, CancelAndTheChoosersMarkTheFocusInTheSkinsColours)
{
    CMixingDlg mixing;
    mixing.show();
    mixing.activateWindow();
    // The window is made active before focus is set, so that setFocus gives the button real
    // keyboard focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mixing));
    auto* cancel = mixing.findChild<QPushButton*>();
    cancel->setFocus(Qt::TabFocusReason);
    // Measured with focus, then again after clearFocus. The dotted line must cover over a quarter
    // of the width, and no pixel of the text colour may remain on that row without focus.
    const int focused = MarkPixels(*cancel);
    cancel->clearFocus();
    EXPECT_GT(focused, cancel->width() / 4) << "a dotted line";
    EXPECT_EQ(MarkPixels(*cancel), 0);
    mixing.hide();

    CMixerDlg dlg;
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    std::vector<QWidget*> controls;
    // Four choosers are reached by dialog id; the other two are picked out below by accessible
    // name or button text.
    for (const int id : {IDC_PRESET, IDC_LOUDNESS, IDC_TONE_FORM, IDC_NOISE})
        controls.push_back(dlg.GetDlgItem(id));
    // The lane chooser, and the fades' button (which takes the focus with music only).
    for (QWidget* control : dlg.findChildren<QWidget*>()) {
        if ((qobject_cast<QComboBox*>(control) != nullptr &&
             control->accessibleName() == QString::fromUtf8(LoadString(IDS_NAME_LANE))) ||
            (qobject_cast<QPushButton*>(control) != nullptr &&
             qobject_cast<QPushButton*>(control)->text() ==
                 QString::fromUtf8(LoadString(IDS_BUTTON_FADES)))) {
            // Enabling lets these controls take the focus in an empty window.
            control->setEnabled(true);
            controls.push_back(control);
        }
    }
    // Four by id plus the lane chooser and the fades button. A changed string fails here rather
    // than silently testing fewer controls.
    ASSERT_EQ(controls.size(), 6u);
    for (QWidget* control : controls) {
        control->setFocus(Qt::TabFocusReason);
        EXPECT_GT(MarkPixels(*control), control->width() / 4)
            << control->accessibleName().toStdString();
        // Moving the focus to the playlist, rather than only clearing it, checks that the mark
        // leaves when another control takes over.
        dlg.GetDlgItem(IDC_PLAYLIST)->setFocus();
        EXPECT_EQ(MarkPixels(*control), 0) << control->accessibleName().toStdString();
    }
}

// Every button of the message boxes marks the focus as the rest of the program does.
TEST(StartUp, MessageBoxButtonsMarkTheFocus)
{
    for (const MessageKind kind : {MessageKind::Question, MessageKind::UnsavedChanges}) {
        int marked = 0;
        Poller answer([&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Only an active box is used, so each button gets real focus when it is focused in
            // turn; reject then closes the box.
            if (box == nullptr || !box->isActiveWindow())
                return false;
            for (QAbstractButton* button : box->buttons()) {
                button->setFocus(Qt::TabFocusReason);
                marked += MarkPixels(*button) > button->width() / 4 ? 1 : 0;
            }
            box->reject();
            return true;
        });
        CMessageBox::Show(nullptr, "Focus", kind);
        // Question has two buttons and UnsavedChanges three, so every button must count as marked.
        EXPECT_EQ(marked, kind == MessageKind::Question ? 2 : 3) << static_cast<int>(kind);
    }
}

} // namespace
