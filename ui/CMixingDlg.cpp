#include "ui/CMixingDlg.h"

#include "engine/measure/FileBeat.h"
#include "engine/measure/MixVerify.h"
#include "engine/run/KeptText.h"
#include "engine/run/RenderWorkers.h"
#include "engine/text/StringTable.h"
#include "platform/SystemServices.h"
#include "res/DialogTemplate.h"
#include "res/Resources.h"
#include "ui/CMessageBox.h"
#include "ui/FocusMarkStyle.h"
#include "ui/SkinLook.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <utility>

CMixingDlg::CMixingDlg(QWidget* owner, MixParams params, std::optional<MixDocument> verify)
    : QDialog(owner), m_params(std::move(params)), m_verifyMix(std::move(verify))
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(res::LoadAppIcon());
    CreateControls();
    qRegisterMetaType<ProgressFigures>();
    connect(this, &CMixingDlg::messageTold, this, &CMixingDlg::OnMessage, Qt::QueuedConnection);
    connect(this, &CMixingDlg::remainingTextTold, this, &CMixingDlg::OnRemainingText,
            Qt::QueuedConnection);
    connect(this, &CMixingDlg::progressTold, this, &CMixingDlg::OnProgress, Qt::QueuedConnection);
    connect(this, &CMixingDlg::completionTold, this, &CMixingDlg::OnCompletion,
            Qt::QueuedConnection);
    connect(this, &CMixingDlg::runEnded, this, &CMixingDlg::OnRunEnded, Qt::QueuedConnection);
    connect(this, &CMixingDlg::checkProgressTold, this, &CMixingDlg::OnCheckProgress,
            Qt::QueuedConnection);
}

CMixingDlg::~CMixingDlg()
{
    if (!m_thread.joinable())
        return;
    // Closed with the run still going (a confirmed cancel): it stops and finishes the file.
    m_stop = true;
    EndQuestion();
    m_thread.join();
}

void CMixingDlg::CreateControls()
{
    const DialogTemplate* layout = FindDialogTemplate(kDialogMixing);
    setWindowTitle(QString::fromUtf8(layout->caption));
    ApplySkinLook(*this);
    setFixedSize(layout->PixelSize());

    for (const DialogControl& control : layout->controls) {
        const QRect rect = control.PixelRect();
        QWidget* widget = nullptr;
        if (control.kind == ControlKind::ProgressBar) {
            auto* bar = new QProgressBar(this);
            bar->setRange(0, 100);
            bar->setValue(0);
            bar->setTextVisible(false);
            bar->setGeometry(rect);
            widget = bar;
            (control.id == IDC_PROGRESS_CURRENT ? m_progressCurrent : m_progressTotal) = bar;
        } else if (control.kind == ControlKind::Button) {
            m_cancelButton = new QPushButton(QString::fromUtf8(control.text), this);
            m_cancelButton->setGeometry(rect);
            widget = m_cancelButton;
            // Enter must not reach Cancel through the default-button rule.
            m_cancelButton->setAutoDefault(false);
            m_cancelButton->setDefault(false);
            // Space presses it: the keyboard's place shows as on the main window.
            MarkFocus(*m_cancelButton);
            connect(m_cancelButton, &QPushButton::clicked, this, &CMixingDlg::OnCancel);
        } else {
            auto* label = new QLabel(QString::fromUtf8(control.text), this);
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            // The stand-in font runs a little wider than the one the layout was made for:
            // a fixed label keeps its whole text, growing to the right into the free space.
            QRect field = rect;
            if (control.id == kNoControlId)
                field.setWidth(std::max(rect.width(), label->sizeHint().width()));
            label->setGeometry(field);
            widget = label;
            switch (control.id) {
            case IDC_CURRENT:
                m_labelCurrent = label;
                break;
            case IDC_COMPLETED:
                m_labelCompleted = label;
                break;
            case IDC_FILES:
                m_labelFiles = label;
                break;
            case IDC_FILE_NAME:
                m_labelFileName = label;
                break;
            case IDC_ELAPSED:
                m_labelElapsed = label;
                break;
            case IDC_REMAINING:
                m_labelRemaining = label;
                break;
            default:
                break;
            }
        }
        if (control.id != kNoControlId)
            widget->setObjectName(QString::number(control.id));
    }
}

void CMixingDlg::DoDataExchange()
{
    m_labelCurrent->setText(m_strCurrent);
    m_labelCompleted->setText(m_strCompleted);
    m_labelFileName->setText(m_strFileName);
    m_labelElapsed->setText(m_strElapsed);
    m_labelRemaining->setText(m_strRemaining);
    m_labelFiles->setText(m_strFiles);
}

int CMixingDlg::DoModal()
{
    OnInitDialog();
    exec();
    if (m_cancelled)
        SayWhatWasKept();
    return QDialog::Rejected;
}

void CMixingDlg::SayWhatWasKept()
{
    // The run finishes the file it keeps (an encoder's last frames, the chapters) before
    // what it holds can be said.
    if (m_thread.joinable())
        m_thread.join();
    const MixReport& report = m_run.GetReport();
    if (!m_run.KeptOutput() || !report.cancelled)
        return; // stopped while measuring: nothing was written
    CMessageBox::Show(parentWidget(), QString::fromStdString(KeptText(m_params, report)));
}

bool CMixingDlg::OnInitDialog()
{
    DoDataExchange();
    m_startTimer = startTimer(kStartDelayMs);
    return true;
}

void CMixingDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_startTimer)
        OnTimer();
    else
        QDialog::timerEvent(event);
}

void CMixingDlg::OnTimer()
{
    killTimer(m_startTimer);
    m_startTimer = 0;
    m_params.jobs = RenderWorkers::DefaultThreads();
    m_run.SetParams(m_params);
    m_thread = std::thread([this] {
        m_run.RunMix();
        if (m_completedFigures)
            VerifyOutput();
        emit runEnded();
    });
}

void CMixingDlg::OnCancel()
{
    if (!m_bRunning)
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_asking = true;
    }
    m_questionUp = true;
    const MessageAnswer answer =
        CMessageBox::ShowString(this, IDS_CONFIRM_CANCEL, MessageKind::Question);
    m_questionUp = false;
    // The run may have reached its end while the question was up: its end is then waiting.
    const bool stop = answer == MessageAnswer::Yes && m_afterQuestion.empty();
    m_stop = stop;
    EndQuestion();
    // The mix is written whole: a stop ends the check, whose end tells it like any other.
    if (stop && m_verifying)
        return;
    if (stop) {
        // The run keeps what is rendered and finishes the file; the destructor waits for it.
        m_bRunning = false;
        m_ended = true;
        m_cancelled = true;
        done(QDialog::Rejected);
        return;
    }
    std::vector<std::function<void()>> steps;
    steps.swap(m_afterQuestion);
    for (const std::function<void()>& step : steps)
        step();
}

void CMixingDlg::EndQuestion()
{
    {
        const std::lock_guard lock(m_mutex);
        m_asking = false;
    }
    m_answered.notify_all();
}

void CMixingDlg::AfterQuestion(std::function<void()> step)
{
    if (m_questionUp)
        m_afterQuestion.push_back(std::move(step));
    else
        step();
}

void CMixingDlg::accept()
{
    // Enter (the dialog's OK) never closes the window: the run ends it.
}

void CMixingDlg::reject()
{
    OnCancel();
}

void CMixingDlg::keyPressEvent(QKeyEvent* event)
{
    // No keyboard shortcut of the dialog is active while the run goes on; before it,
    // Escape reaches OnCancel, which then does nothing.
    switch (event->key()) {
    case Qt::Key_Escape:
        if (!m_bRunning)
            OnCancel();
        return;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        return; // as accept(): never closes the window
    default:
        QDialog::keyPressEvent(event);
    }
}

void CMixingDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
    OnCancel();
}

void CMixingDlg::ShowMessage(int /*id*/, const std::string& text, const std::string& /*path*/)
{
    emit messageTold(QString::fromStdString(text));
}

void CMixingDlg::SetRemainingText(const std::string& text)
{
    emit remainingTextTold(QString::fromStdString(text));
}

void CMixingDlg::ShowProgress(int, const ProgressFigures& figures)
{
    emit progressTold(figures);
}

IRenderHost::Answer CMixingDlg::GoOnOrStop()
{
    if (m_asking) {
        std::unique_lock lock(m_mutex);
        m_answered.wait(lock, [this] { return !m_asking; });
    }
    return m_stop ? Answer::Stop : Answer::GoOn;
}

int64_t CMixingDlg::WallClockSeconds()
{
    return ::WallClockSeconds();
}

void CMixingDlg::HideAndShowCompletion(const MixReport& report)
{
    m_completionId = MixCompletionId(report);
    if (m_verifyMix)
        m_completedFigures = MixReportText(report); // told once the check has ended
    else
        emit completionTold(QString::fromStdString(MixReportText(report)));
}

void CMixingDlg::VerifyOutput()
{
    m_verifying = true;
    int shown = -1;
    const FileBeat file =
        CheckFileBeat(m_params.outputPath, BeatCheckSettings(), [&](double fraction) {
            const int percent = static_cast<int>(fraction * 100.0);
            if (percent != shown)
                emit checkProgressTold(percent);
            shown = percent;
            return GoOnOrStop() == Answer::GoOn;
        });
    const MixVerify verify = VerifyMix(file, *m_verifyMix);
    emit completionTold(
        QString::fromStdString(*m_completedFigures + "\n" + MixVerifyText(verify) + "."));
}

void CMixingDlg::OnCheckProgress(int percent)
{
    m_bRunning = !m_ended;
    m_progressTotal->setValue(percent);
    m_progressCurrent->setValue(percent);
    m_strCompleted =
        QString::fromStdString(FillString(IDS_VERIFY_PROGRESS, std::to_string(percent)));
    m_strCurrent.clear();
    m_strRemaining.clear();
    m_strFiles.clear();
    m_strFileName = QFileInfo(QFile::decodeName(m_params.outputPath.c_str())).fileName();
    DoDataExchange();
}

void CMixingDlg::OnMessage(const QString& text)
{
    AfterQuestion([this, text] { CMessageBox::Show(this, text, MessageKind::Warning); });
}

void CMixingDlg::OnRemainingText(const QString& text)
{
    m_strRemaining = text;
    m_labelRemaining->setText(m_strRemaining);
}

void CMixingDlg::OnCompletion(const QString& figures)
{
    AfterQuestion([this, figures] {
        hide();
        CMessageBox::ShowString(parentWidget(), m_completionId, MessageKind::Warning, figures);
    });
}

void CMixingDlg::OnRunEnded()
{
    AfterQuestion([this] {
        m_thread.join();
        m_bRunning = false;
        m_ended = true;
        done(QDialog::Rejected);
    });
}

void CMixingDlg::OnProgress(const ProgressFigures& figures)
{
    // The window takes the run as started with its first figures, made at its first frame.
    m_bRunning = !m_ended;
    m_progressTotal->setValue(figures.completed);
    m_progressCurrent->setValue(figures.current);
    m_strCompleted = QString::fromStdString(figures.completedText);
    m_strCurrent = QString::fromStdString(figures.currentText);
    m_strFiles = QString::fromStdString(figures.filesText);
    m_strFileName = QString::fromStdString(figures.fileName);
    m_strElapsed = QString::fromStdString(figures.elapsedText);
    m_strRemaining = QString::fromStdString(figures.remainingText);
    DoDataExchange();
}
