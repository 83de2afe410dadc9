/*
 * Builds a form with two time fields that start at zero, a hidden refusal line, and OK and Cancel.
 * accept checks both fields before it closes the dialog. The getters read the text again once the
 * dialog has closed.
 */
#include "ui/FadeDialog.h"

#include "engine/model/MixLanes.h"
#include "engine/model/MixUnits.h"
#include "engine/text/StringTable.h"
#include "ui/graph/PointEditDialog.h"

#include <QAccessible>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace {

QString Text(int id)
{
    return QString::fromUtf8(LoadString(id));
}

} // namespace

FadeDialog::FadeDialog(double mixSeconds, QWidget* parent)
    : QDialog(parent), m_longest(std::min(static_cast<int>(kMaxFadeFrames / kOutputRate),
                                          static_cast<int>(std::floor(mixSeconds))))
{
    setWindowTitle(Text(IDS_FADES_TITLE));
    auto* form = new QFormLayout(this);
    m_fadeIn = new QLineEdit(PointEditDialog::FormatTime(0), this);
    m_fadeOut = new QLineEdit(PointEditDialog::FormatTime(0), this);
    form->addRow(Text(IDS_FADE_IN), m_fadeIn);
    form->addRow(Text(IDS_FADE_OUT), m_fadeOut);

    m_refusalLabel = new QLabel(this);
    m_refusalLabel->setWordWrap(true);
    m_refusalLabel->hide();
    form->addRow(m_refusalLabel);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_fadeIn->setFocus();
}

int FadeDialog::FadeInSeconds() const
{
    // Text that does not parse reads as 0, but accept refuses such text before the dialog can be
    // accepted.
    return PointEditDialog::ParseTime(m_fadeIn->text()).value_or(0);
}

int FadeDialog::FadeOutSeconds() const
{
    return PointEditDialog::ParseTime(m_fadeOut->text()).value_or(0);
}

void FadeDialog::accept()
{
    for (QLineEdit* field : {m_fadeIn, m_fadeOut}) {
        const std::optional<int> seconds = PointEditDialog::ParseTime(field->text());
        // The fade in is checked first, so when both fields are wrong it is the one refused and
        // focused.
        if (!seconds || *seconds < 0 || *seconds > m_longest) {
            m_refusalLabel->setText(
                Text(IDS_POINT_OUT_OF_RANGE)
                    .arg(PointEditDialog::FormatTime(0), PointEditDialog::FormatTime(m_longest)));
            m_refusalLabel->show();
            field->setFocus();
            // Raises an alert so screen readers announce the refusal.
            QAccessibleEvent shown(m_refusalLabel, QAccessible::Alert);
            QAccessible::updateAccessibility(&shown);
            return;
        }
    }
    QDialog::accept();
}
