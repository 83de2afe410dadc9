#include "ui/LengthProgress.h"

#include "engine/text/StringTable.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace {

constexpr int kSteps = 1000;

} // namespace

LengthProgress::LengthProgress(QWidget* owner, const QString& fileName)
    : m_pOwner(owner), m_fileName(fileName)
{
}

LengthProgress::~LengthProgress() = default;

CountProgress LengthProgress::Callback()
{
    return [this](double fraction) { return Report(fraction); };
}

bool LengthProgress::Report(double fraction)
{
    if (m_pDialog == nullptr) {
        m_pDialog = std::make_unique<QProgressDialog>(m_pOwner);
        m_pDialog->setWindowModality(Qt::WindowModal);
        m_pDialog->setLabelText(QString::fromUtf8(LoadString(IDS_COUNTING_LENGTH)) + m_fileName);
        m_pDialog->setRange(0, kSteps);
        m_pDialog->setMinimumDuration(kShowAfterMs);
        m_pDialog->setAutoClose(false);
        m_pDialog->setAutoReset(false);
        m_pDialog->setValue(0);
    }
    m_pDialog->setValue(static_cast<int>(fraction * kSteps));
    QCoreApplication::processEvents();
    return !m_pDialog->wasCanceled();
}
