#pragma once

#include "audio/FrameSource.h"

#include <QString>

#include <functional>

class QWidget;

// The reading of a batch of music files, run on a thread of its own while the window goes on
// with its events; a window-modal progress dialog shows the batch's progress once the reading
// takes longer than a moment, and its Cancel button stops the whole batch.
class LengthProgress
{
public:
    // How long a batch runs before the dialog shows.
    static constexpr int kShowAfterMs = 500;

    // label: what the dialog says is being done.
    LengthProgress(QWidget* owner, const QString& label);

    // Runs work on a thread of its own and returns once it has ended, the window's events
    // processed meanwhile (clicks and keys only once the dialog shows). work is handed a
    // progress callback that any thread may call with the fraction done; it answers false once
    // the batch is cancelled. True unless cancelled.
    bool Run(const std::function<void(const CountProgress& progress)>& work);

private:
    QWidget* m_owner;
    QString m_label;
};
