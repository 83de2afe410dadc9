#include "cli/CTerminalHost.h"

#include "cli/Interrupt.h"
#include "cli/TerminalText.h"
#include "engine/text/StringTable.h"
#include "platform/OutputPath.h"
#include "platform/SystemServices.h"

#include <csignal>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Cuts text to at most width bytes without splitting a UTF-8 character.
void FitToWidth(std::string& text, size_t width)
{
    if (text.size() <= width)
        return;
    size_t cut = width;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
}

// A message laid out for one line: the window's second line, the reason, follows the
// first after a colon ("Cannot write to output file: disk full").
std::string OneLine(const std::string& text)
{
    const size_t newline = text.find('\n');
    if (newline == std::string::npos)
        return text;
    std::string first = text.substr(0, newline);
    if (!first.empty() && first.back() == '.')
        first.pop_back();
    std::string reason = text.substr(newline + 1);
    if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z')
        reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
    return first + ": " + reason;
}

} // namespace

CTerminalHost::CTerminalHost(bool showProgress, bool showCompletion)
    : m_bShowProgress(showProgress), m_bShowCompletion(showCompletion)
{
}

int CTerminalHost::ExitCode() const
{
    if (m_bFailed)
        return 1;
    if (m_bCompleted)
        return 0;
    // Cancelled: 128 + the signal, as a shell reports a program the signal ended.
    return 128 + (InterruptSignal() != 0 ? InterruptSignal() : SIGINT);
}

void CTerminalHost::ShowMessage(int id, const std::string& text, const std::string& path)
{
    EndProgressLine();
    m_bFailed = true;
    // The window names an entry by its title; the terminal by the path the user gave. The
    // window shows the output's name beside the message; the terminal puts it before.
    if (id == IDS_CANNOT_OPEN_INPUT)
        PrintError(LoadString(IDS_CANNOT_OPEN_INPUT) + EscapeForTerminal(path));
    else if (id == IDS_CANNOT_CREATE_OUTPUT || id == IDS_CANNOT_WRITE_OUTPUT)
        PrintError((m_outputPath == kStandardOutputPath ? std::string("(standard output)")
                                                        : EscapeForTerminal(m_outputPath)) +
                   ": " + EscapeForTerminal(OneLine(text)));
    else
        PrintError(EscapeForTerminal(OneLine(text)));
}

void CTerminalHost::SetRemainingText(const std::string&)
{
}

void CTerminalHost::ShowProgress(int, const ProgressFigures& figures)
{
    if (!m_bShowProgress)
        return;
    std::string line = figures.completedText + "  " + figures.currentText + "  " +
                       figures.filesText + "  " + figures.elapsedText + "  left " +
                       figures.remainingText + "  " + EscapeForTerminal(figures.fileName);
    FitToWidth(line, static_cast<size_t>(TerminalWidth() - 1));
    std::fprintf(stderr, "\r%s\033[K", line.c_str());
    std::fflush(stderr);
    m_bLineOpen = true;
}

IRenderHost::Answer CTerminalHost::GoOnOrStop()
{
    return Interrupted() ? Answer::Stop : Answer::GoOn;
}

int64_t CTerminalHost::WallClockSeconds()
{
    return ::WallClockSeconds();
}

void CTerminalHost::HideAndShowCompletion(const MixReport& report)
{
    EndProgressLine();
    m_bCompleted = true;
    if (!m_bShowCompletion)
        return;
    std::fprintf(m_pCompletionStream, "%s\n", LoadString(MixCompletionId(report)));
    if (ShowsFigures())
        std::fprintf(m_pCompletionStream, "%s\n", MixReportText(report).c_str());
}

bool CTerminalHost::ShowsFigures() const
{
    return m_bShowCompletion && isatty(fileno(m_pCompletionStream)) != 0;
}

void CTerminalHost::EndProgressLine()
{
    if (!m_bLineOpen)
        return;
    std::fputc('\n', stderr);
    m_bLineOpen = false;
}

int CTerminalHost::TerminalWidth() const
{
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 10)
        return size.ws_col;
    return 80;
}
