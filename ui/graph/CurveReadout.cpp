/*
 * Builds the curve editor's readout texts. At turns plot fractions into a time and a value, and
 * Describe does the same for each curve point. Value supplies the value: the beat in Hz, or a
 * lane's own value when a lane is set. A time is shown only when the mix's length is known;
 * without it, At leaves the time out and Describe gives a percentage of the mix.
 */
#include "ui/graph/CurveReadout.h"

#include "engine/model/CBeatCurve.h"
#include "engine/text/SecondsToHMS.h"
#include "engine/text/StringTable.h"

#include <QStringList>

#include <algorithm>

QString CurveReadout::Format(int seconds, double hertz, bool pulse)
{
    const QString beat =
        QString::asprintf("%2.1f Hz ", hertz) +
        QString::fromUtf8(LoadString(pulse ? IDS_READOUT_PULSE : IDS_READOUT_BEAT));
    if (seconds < 0)
        return beat;
    return QString::fromStdString(FormatHMS(seconds)) + QLatin1Char('\n') + beat;
}

QString CurveReadout::At(double x, double y) const
{
    const int seconds =
        m_musicSeconds > 0.0 ? static_cast<int>(std::clamp(x, 0.0, 1.0) * m_musicSeconds) : -1;
    if (!m_lane.IsLane())
        return Format(seconds, m_maxBeat * y, m_pulse);
    const QString value = m_lane.name + QLatin1Char(' ') + Value(y, nullptr);
    if (seconds < 0)
        return value;
    return QString::fromStdString(FormatHMS(seconds)) + QLatin1Char('\n') + value;
}

QString CurveReadout::Value(double y, const char* beatFormat) const
{
    // beatFormat is read only for the beat. At passes null because it only reaches Value when a
    // lane is set.
    if (!m_lane.IsLane())
        return QString::asprintf(beatFormat, m_maxBeat * y);
    return m_lane.Say(m_lane.ValueAt(y));
}

QString CurveReadout::Describe(const CBeatCurve& curve) const
{
    QStringList points;
    for (int i = 0; i < curve.GetCount(); ++i) {
        CurvePoint point;
        curve.GetPoint(i, &point);
        const QString moment =
            m_musicSeconds > 0.0
                ? QString::fromStdString(
                      FormatHMS(static_cast<int>(std::clamp(point.x, 0.0, 1.0) * m_musicSeconds)))
                : QString::asprintf("%.0f%%", point.x * 100.0);
        points << moment + QLatin1Char(' ') + Value(point.y, "%.1f Hz");
    }
    return QString::fromUtf8(LoadString(IDS_CURVE_POINTS))
        .arg(curve.GetCount())
        .arg(points.join(QStringLiteral(", ")));
}
