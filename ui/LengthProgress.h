#pragma once

#include "audio/FrameSource.h"

#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

// The progress of measuring a file's length by decoding it, shown in a window-modal
// progress dialog once it takes longer than a moment; its Cancel button stops the count.
class LengthProgress
{
public:
    // How long a count runs before the dialog shows.
    static constexpr int kShowAfterMs = 500;

    LengthProgress(QWidget* owner, const QString& fileName);
    ~LengthProgress();
    LengthProgress(const LengthProgress&) = delete;
    LengthProgress& operator=(const LengthProgress&) = delete;

    // The callback handed to the count; valid while this object lives.
    CountProgress Callback();

private:
    bool Report(double fraction);

    QWidget* m_pOwner;
    QString m_fileName;
    std::unique_ptr<QProgressDialog> m_pDialog;
};
