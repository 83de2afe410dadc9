#pragma once

#include "engine/model/MixFile.h"
#include "engine/model/MixParams.h"
#include "engine/run/CRenderRun.h"
#include "engine/run/IRenderHost.h"

#include <QDialog>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

// The modal window that stands over the main window while a mix is rendered. It starts
// the render run by itself 100 ms after it opens, on a thread of its own with a worker
// per core, shows the progress of the current entry and of the whole mix from the run's
// signals and offers Cancel with a question, which holds the run while it is up. It ends
// itself when the run ends, whichever way.
class CMixingDlg : public QDialog, public IRenderHost
{
    Q_OBJECT

public:
    // Renders the mix params describe; with verify, then reads the output back and checks its
    // beat against that mix (MixVerify) under the same progress and Cancel, and the completion
    // message ends with what the check found.
    explicit CMixingDlg(QWidget* owner = nullptr, MixParams params = {},
                        std::optional<MixDocument> verify = std::nullopt);
    ~CMixingDlg() override;

    // Runs the window modally; always returns the cancel result. After a confirmed cancel it
    // waits for the run to finish the file and says what the file kept (KeptText) over the
    // owner.
    int DoModal();

    // From the run's first figures until the window has taken in its end (or a confirmed
    // cancel).
    bool IsRunning() const { return m_bRunning; }

    // Called on the run's threads: each hands what it tells to this window's thread as a
    // signal; GoOnOrStop holds the caller while the cancel question is up.
    void ShowMessage(int id, const std::string& text, const std::string& path) override;
    void SetRemainingText(const std::string& text) override;
    void ShowProgress(int i, const ProgressFigures& figures) override;
    Answer GoOnOrStop() override;
    int64_t WallClockSeconds() override;
    void HideAndShowCompletion(const MixReport& report) override;

public slots:
    void accept() override;
    void reject() override;

signals:
    // What the run tells, on its way to this window's thread.
    void messageTold(const QString& text);
    void remainingTextTold(const QString& text);
    void progressTold(const ProgressFigures& figures);
    void completionTold(const QString& figures);
    void checkProgressTold(int percent);
    void runEnded();

protected:
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    MixParams m_params;
    std::optional<MixDocument> m_verifyMix;
    static constexpr int kStartDelayMs = 100;

    void CreateControls();
    void DoDataExchange();
    bool OnInitDialog();
    void OnTimer();
    void OnCancel();
    void OnMessage(const QString& text);
    void OnRemainingText(const QString& text);
    void OnProgress(const ProgressFigures& figures);
    void OnCheckProgress(int percent);
    // On the run's thread, after a completed mix.
    void VerifyOutput();
    void OnCompletion(const QString& figures);
    void OnRunEnded();
    void SayWhatWasKept();
    // Runs step now, or once the cancel question is answered: nothing the run tells comes
    // up over the question.
    void AfterQuestion(std::function<void()> step);
    // Lets run threads held at the question go on (with m_stop telling them whether to).
    void EndQuestion();

    QProgressBar* m_progressCurrent = nullptr;
    QProgressBar* m_progressTotal = nullptr;
    QString m_strCurrent;
    QString m_strCompleted;
    QString m_strFileName;
    QString m_strElapsed;
    QString m_strRemaining;
    QString m_strFiles;

    QLabel* m_labelCurrent = nullptr;
    QLabel* m_labelCompleted = nullptr;
    QLabel* m_labelFileName = nullptr;
    QLabel* m_labelElapsed = nullptr;
    QLabel* m_labelRemaining = nullptr;
    QLabel* m_labelFiles = nullptr;
    QPushButton* m_cancelButton = nullptr;

    int m_startTimer = 0;
    bool m_bRunning = false;
    bool m_ended = false;
    bool m_questionUp = false;
    bool m_cancelled = false; // the user confirmed Cancel
    std::vector<std::function<void()>> m_afterQuestion;

    // The run's thread's own: the completed mix's figures, held for the check's sentence.
    std::optional<std::string> m_completedFigures;
    int m_completionId = 0; // the completion message's headline (MixCompletionId)

    // Shared with the run's threads.
    std::atomic<bool> m_verifying{false};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_asking{false};
    std::mutex m_mutex;
    std::condition_variable m_answered;

    CRenderRun m_run{*this};
    std::thread m_thread; // the run's; joined before anything it uses goes
};

Q_DECLARE_METATYPE(ProgressFigures)
