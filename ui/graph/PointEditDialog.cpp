/*
 * Builds and checks the point dialog. SetupFor reads a point and its neighbours into a Setup. The
 * constructor lays out either a time field or a percentage box, plus a value box. accept refuses
 * out-of-range values and raises an accessible alert. The edited flags let Position and Hertz
 * return the opening values untouched when a field was not changed, and ChosenPoint turns those
 * values back into the curve's fractions.
 */
#include "ui/graph/PointEditDialog.h"

#include "engine/model/CBeatCurve.h"
#include "engine/text/StringTable.h"

#include <QAccessible>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <cmath>

namespace {

// Hours take up to three digits: a mix of days still reads.
const QRegularExpression& TimePattern()
{
    // Minutes and seconds must be 00 .. 59, so 1:75:00 is refused rather than read as 2:15:00.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,3}):([0-5]\\d):([0-5]\\d)$"));
    return pattern;
}

QString Text(int id)
{
    return QString::fromUtf8(LoadString(id));
}

// The spin boxes take any value of up to this many digits before the point: a value out of
// range stays as typed until OK refuses it.
constexpr double kTypingLimit = 9999.9;

QString Tenths(double value)
{
    return QString::number(value, 'f', 1);
}

} // namespace

PointEditDialog::PointEditDialog(const Setup& setup, QWidget* parent)
    : QDialog(parent), m_setup(setup)
{
    setWindowTitle(Text(IDS_POINT_TITLE));
    auto* form = new QFormLayout(this);
    QWidget* moment = nullptr;
    if (setup.hasTime) {
        // The opening moment is rounded to the nearest second for display: a point at 125.6 s
        // shows 0:02:06.
        m_timeEdit = new QLineEdit(FormatTime(static_cast<int>(std::lround(setup.position))), this);
        m_timeEdit->setValidator(new QRegularExpressionValidator(TimePattern(), m_timeEdit));
        moment = m_timeEdit;
        form->addRow(Text(IDS_POINT_TIME), m_timeEdit);
    } else {
        m_positionBox = new QDoubleSpinBox(this);
        m_positionBox->setDecimals(1);
        m_positionBox->setSingleStep(0.1);
        m_positionBox->setRange(0.0, kTypingLimit);
        m_positionBox->setValue(setup.position);
        moment = m_positionBox;
        form->addRow(Text(IDS_POINT_POSITION), m_positionBox);
    }
    // For an end point the moment field is still shown, but it is disabled.
    moment->setEnabled(!setup.positionFixed);

    m_hertzBox = new QDoubleSpinBox(this);
    m_hertzBox->setDecimals(1);
    m_hertzBox->setSingleStep(0.1);
    m_hertzBox->setRange(0.0, kTypingLimit);
    m_hertzBox->setValue(setup.hertz);
    // The label names the beat or the pulse for the beat's curve, and the lane's name and unit for
    // a lane.
    form->addRow(setup.valueName.isEmpty()
                     ? Text(setup.pulse ? IDS_POINT_PULSE : IDS_POINT_BEAT)
                     : Text(IDS_POINT_LANE).arg(setup.valueName, setup.valueUnit),
                 m_hertzBox);

    m_refusalLabel = new QLabel(this);
    m_refusalLabel->setWordWrap(true);
    m_refusalLabel->hide();
    form->addRow(m_refusalLabel);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A field left as it opened gives back the exact value it was opened with, not its
    // rounding to whole seconds or tenths.
    if (m_timeEdit)
        connect(m_timeEdit, &QLineEdit::textChanged, this,
                [this, opened = m_timeEdit->text()](const QString& text) {
                    // Compared with the opening text, so typing a time and then restoring it
                    // clears the flag again.
                    m_positionEdited = text != opened;
                });
    else
        connect(m_positionBox, &QDoubleSpinBox::valueChanged, this,
                [this] { m_positionEdited = true; });
    // Unlike the time field, a spin box stays marked as edited even if its value is set back.
    connect(m_hertzBox, &QDoubleSpinBox::valueChanged, this, [this] { m_hertzEdited = true; });
    if (m_timeEdit) {
        // A time half typed cannot be taken.
        QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
        connect(m_timeEdit, &QLineEdit::textChanged, this,
                [this, ok] { ok->setEnabled(m_timeEdit->hasAcceptableInput()); });
    }
    (setup.positionFixed ? static_cast<QWidget*>(m_hertzBox) : moment)->setFocus();
}

void PointEditDialog::accept()
{
    const QString refusal = OutOfRange();
    if (refusal.isEmpty()) {
        QDialog::accept();
        return;
    }
    // The dialog stays open; the label shows the range, and screen readers are told through an
    // Alert event.
    m_refusalLabel->setText(refusal);
    m_refusalLabel->show();
    QAccessibleEvent shown(m_refusalLabel, QAccessible::Alert);
    QAccessible::updateAccessibility(&shown);
}

QString PointEditDialog::OutOfRange() const
{
    const QString range = Text(IDS_POINT_OUT_OF_RANGE);
    // Fields left as they opened are not checked.
    if (!m_setup.positionFixed && m_positionEdited) {
        if (m_timeEdit) {
            // A time that does not parse is not refused here. OK is disabled while the text is not
            // acceptable, and Position then falls back to the opening moment.
            const std::optional<int> seconds = ParseTime(m_timeEdit->text());
            // The neighbours' moments rounded inwards: both bounds named may be typed.
            const int lowest = static_cast<int>(std::ceil(m_setup.minPosition));
            const int highest = static_cast<int>(std::floor(m_setup.maxPosition));
            // The check uses the exact bounds. Neighbours at 59.4 s and 120.7 s accept 60 .. 120
            // s, and the refusal names 0:01:00 to 0:02:00.
            if (seconds && (*seconds < m_setup.minPosition || *seconds > m_setup.maxPosition))
                return range.arg(FormatTime(lowest), FormatTime(highest));
        } else if (m_positionBox->value() < m_setup.minPosition ||
                   m_positionBox->value() > m_setup.maxPosition) {
            // Rounded inwards to tenths, as the box shows them: bounds of 12.34 % and 56.78 % are
            // named 12.4 % and 56.7 %.
            const double lowest = std::ceil(m_setup.minPosition * 10.0) / 10.0;
            const double highest = std::floor(m_setup.maxPosition * 10.0) / 10.0;
            return range.arg(Tenths(lowest) + QStringLiteral(" %"),
                             Tenths(highest) + QStringLiteral(" %"));
        }
    }
    // The value is checked after the moment, so when both are out of range only the moment's range
    // is named.
    if (m_hertzEdited &&
        (m_hertzBox->value() < m_setup.minHertz || m_hertzBox->value() > m_setup.maxHertz))
        return range.arg(Tenths(m_setup.minHertz) + QLatin1Char(' ') + m_setup.valueUnit,
                         Tenths(m_setup.maxHertz) + QLatin1Char(' ') + m_setup.valueUnit);
    return QString();
}

double PointEditDialog::Position() const
{
    if (m_setup.positionFixed || !m_positionEdited)
        return m_setup.position;
    if (m_positionBox)
        return m_positionBox->value();
    const std::optional<int> seconds = ParseTime(m_timeEdit->text());
    if (!seconds)
        return m_setup.position;
    // Held between the neighbours' moments, so the point never passes a neighbour.
    return std::clamp(static_cast<double>(*seconds), m_setup.minPosition, m_setup.maxPosition);
}

PointEditDialog::Setup PointEditDialog::SetupFor(const CBeatCurve& curve, int i,
                                                 double musicSeconds, const CurveScale& scale,
                                                 bool pulse)
{
    const int count = curve.GetCount();
    CurvePoint point{0.0, 0.0};
    CurvePoint before{0.0, 0.0};
    CurvePoint after{1.0, 0.0};
    curve.GetPoint(i, &point);
    // The end points' neighbours are themselves: their moment is fixed.
    curve.GetPoint(i > 0 ? i - 1 : i, &before);
    curve.GetPoint(i < count - 1 ? i + 1 : i, &after);
    Setup setup;
    setup.hasTime = musicSeconds > 0.0;
    // Without music a position is a percentage: a share of 0.25 becomes 25 with a unit of 100.
    // With a 600 s mix the same share becomes 150 s.
    setup.unit = setup.hasTime ? musicSeconds : 100.0;
    setup.position = point.x * setup.unit;
    setup.minPosition = before.x * setup.unit;
    setup.maxPosition = after.x * setup.unit;
    // Only the first and last points are fixed; a curve's only point is fixed as well.
    setup.positionFixed = i == 0 || i == count - 1;
    // With the beat's scale of 0 .. 20 Hz, a y of 0.5 gives 10 Hz.
    setup.hertz = scale.ValueAt(point.y);
    setup.minHertz = scale.low;
    setup.maxHertz = scale.high;
    setup.valueName = scale.name;
    setup.valueUnit = scale.unit;
    setup.pulse = pulse;
    return setup;
}

CurvePoint PointEditDialog::ChosenPoint() const
{
    // Reverses SetupFor's mapping and clamps the result to 0 .. 1: 150 s of a 600 s mix gives an x
    // of 0.25, and 15 Hz on 0 .. 20 gives a y of 0.75.
    return CurvePoint{
        std::clamp(Position() / m_setup.unit, 0.0, 1.0),
        std::clamp((Hertz() - m_setup.minHertz) / (m_setup.maxHertz - m_setup.minHertz), 0.0, 1.0)};
}

double PointEditDialog::Hertz() const
{
    return m_hertzEdited ? m_hertzBox->value() : m_setup.hertz;
}

QString PointEditDialog::FormatTime(int seconds)
{
    // Hours are not wrapped, so 90061 s gives 25:01:01.
    return QString::asprintf("%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::optional<int> PointEditDialog::ParseTime(const QString& text)
{
    const QRegularExpressionMatch match = TimePattern().match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // The three parts are added as seconds: 1:02:03 gives 3723.
    return match.captured(1).toInt() * 3600 + match.captured(2).toInt() * 60 +
           match.captured(3).toInt();
}
