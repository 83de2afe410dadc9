#pragma once

#include <QString>

// What the curve editor's y (0 at the plot's bottom, 1 at its top) means for the curve it shows:
// the beat (no name: the readout and the point dialog speak of the beat as they always have) or a
// lane of the mix, with its name, its values from low to high and their unit.
struct CurveScale
{
    QString name; // empty for the beat
    double low = 0.0;
    double high = 0.0;
    QString unit; // as shown after a value: "Hz", "%"

    bool IsLane() const { return !name.isEmpty(); }
    // A value as the readout and the grid's labels say it: "150 Hz", "80 %".
    QString Say(double value) const
    {
        return QString::number(value, 'f', 0) + QLatin1Char(' ') + unit;
    }
    double ValueAt(double y) const { return low + (high - low) * y; }
    double FractionOf(double value) const
    {
        return high > low ? (value - low) / (high - low) : 0.0;
    }
};
