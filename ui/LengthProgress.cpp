#include "ui/LengthProgress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

constexpr int kSteps = 1000;
// How often the dialog takes the progress the reading threads left.
constexpr int kRefreshMs = 50;

} // namespace

LengthProgress::LengthProgress(QWidget* owner, const QString& label)
    : m_owner(owner), m_label(label)
{
}

bool LengthProgress::Run(const std::function<void(const CountProgress& progress)>& work)
{
    QProgressDialog dialog(m_owner);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setLabelText(m_label);
    dialog.setRange(0, kSteps);
    dialog.setMinimumDuration(kShowAfterMs);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setValue(0); // from here the dialog counts its kShowAfterMs

    // The reading threads touch no widget: they leave the progress here and read the answer.
    std::atomic<int> steps{0};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> ended{false};
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog,
                     [&cancelled] { cancelled = true; });
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, &dialog, [&dialog, &steps] {
        dialog.setValue(std::max(dialog.value(), steps.load(std::memory_order_relaxed)));
    });
    refresh.start(kRefreshMs);

    {
        const std::jthread worker([&] {
            work([&steps, &cancelled](double fraction) {
                steps.store(static_cast<int>(fraction * kSteps), std::memory_order_relaxed);
                return !cancelled.load();
            });
            ended = true;
            // Wakes the window's thread, which waits for its next event.
            QMetaObject::invokeMethod(
                &dialog, [] {}, Qt::QueuedConnection);
        });
        while (!ended) {
            // Until the dialog shows, clicks and keys wait for the batch to end, as if the
            // dialog stood over the window already; once it shows it takes them itself.
            const QEventLoop::ProcessEventsFlags input =
                dialog.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
            QCoreApplication::processEvents(input | QEventLoop::WaitForMoreEvents);
        }
    }
    return !cancelled;
}
