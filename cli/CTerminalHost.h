#pragma once

#include "engine/run/IRenderHost.h"

#include <cstdio>
#include <string>

// Hosts a render run in a terminal: messages on stderr, the progress line redrawn in
// place on stderr when asked for, the completion on stdout (stderr while stdout carries
// the mix or the report), followed by the mix's figures when that stream is a terminal
// (a script reads them from --report), the stop signals (see Interrupt.h) as a confirmed
// cancel. File names are shown escaped; a message about an input or the output leads with
// its path.
class CTerminalHost : public IRenderHost
{
public:
    CTerminalHost(bool showProgress, bool showCompletion);

    void SetCompletionStream(std::FILE* stream) { m_pCompletionStream = stream; }
    std::FILE* CompletionStream() const { return m_pCompletionStream; }
    // The output as the user named it: the messages about creating or writing it lead with it.
    void SetOutputPath(const std::string& path) { m_outputPath = path; }

    // 0 completed, 1 failed (a message was shown), 128 + the signal's number cancelled.
    int ExitCode() const;
    // The completion shows the mix's figures: it is shown, on a terminal.
    bool ShowsFigures() const;
    // Moves past a progress line still standing on the terminal.
    void EndProgressLine();

    void ShowMessage(int id, const std::string& text, const std::string& path) override;
    void SetRemainingText(const std::string& text) override;
    void ShowProgress(int i, const ProgressFigures& figures) override;
    Answer GoOnOrStop() override;
    int64_t WallClockSeconds() override;
    void HideAndShowCompletion(const MixReport& report) override;

private:
    int TerminalWidth() const;

    std::FILE* m_pCompletionStream = stdout;
    std::string m_outputPath;
    bool m_bShowProgress;
    bool m_bShowCompletion;
    bool m_bLineOpen = false;
    bool m_bFailed = false;
    bool m_bCompleted = false;
};
