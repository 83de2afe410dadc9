#pragma once

// Helpers for the window tests: the message-box and file-dialog seams answered and
// recorded, and a poller that acts on windows as they appear.

#include "support/WavFixture.h"
#include "ui/CFileDialog.h"
#include "ui/CMessageBox.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace uitest {

// Records every message the program shows and answers each with `answer` (OK for
// OK-only messages).
class MessageLog
{
public:
    explicit MessageLog(MessageAnswer answer = MessageAnswer::No) : m_answer(answer)
    {
        CMessageBox::SetAnswerer([this](const CMessageBox::Request& request) {
            shown.push_back(request);
            const bool asks = request.kind == MessageKind::Question ||
                              request.kind == MessageKind::UnsavedChanges;
            return asks ? m_answer : MessageAnswer::Ok;
        });
    }
    ~MessageLog() { CMessageBox::SetAnswerer({}); }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    void SetAnswer(MessageAnswer answer) { m_answer = answer; }
    std::vector<QString> Texts() const
    {
        std::vector<QString> texts;
        for (const auto& request : shown)
            texts.push_back(request.text);
        return texts;
    }

    std::vector<CMessageBox::Request> shown;

private:
    MessageAnswer m_answer;
};

// Answers the file dialogs in turn from a queue of chosen paths (an empty list cancels),
// each with the name filter chosen (empty: the first).
class FileAnswers
{
public:
    FileAnswers()
    {
        CFileDialog::SetAnswerer([this](const CFileDialog::Request& request) {
            requests.push_back(request);
            if (m_answers.empty())
                return CFileDialog::Answer();
            CFileDialog::Answer answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        });
    }
    ~FileAnswers() { CFileDialog::SetAnswerer({}); }
    FileAnswers(const FileAnswers&) = delete;
    FileAnswers& operator=(const FileAnswers&) = delete;

    void Push(const QStringList& paths, const QString& filter = QString())
    {
        m_answers.push_back({paths, filter});
    }

    std::vector<CFileDialog::Request> requests;

private:
    std::deque<CFileDialog::Answer> m_answers;
};

// Calls `step` every few milliseconds, from whatever event loop is running (a modal
// window's, or a render run's event pump), until it returns true.
class Poller
{
public:
    explicit Poller(std::function<bool()> step, int intervalMs = 5) : m_step(std::move(step))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_done)
                return;
            m_done = m_step();
            if (m_done)
                m_timer.stop();
        });
        m_timer.start(intervalMs);
    }
    bool Done() const { return m_done; }

private:
    std::function<bool()> m_step;
    QTimer m_timer;
    bool m_done = false;
};

// A Poller step that, once owner's progress dialog shows, keeps its label and clicks its
// Cancel button as a user would.
inline std::function<bool()> CancelProgressWhenShown(QWidget& owner, QString& label)
{
    return [&owner, &label] {
        auto* progress = owner.findChild<QProgressDialog*>();
        if (progress == nullptr || !progress->isVisible())
            return false;
        label = progress->labelText();
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        return true;
    };
}

// The first visible top-level widget of type T, or null.
template <class T> T* FindWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(widget); found != nullptr && found->isVisible())
            return found;
    return nullptr;
}

} // namespace uitest
