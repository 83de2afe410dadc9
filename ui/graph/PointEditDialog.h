#pragma once

#include "engine/model/CurvePoint.h"
#include "ui/graph/CurveScale.h"

#include <QDialog>

#include <optional>

class CBeatCurve;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;

// A small dialog that sets one curve point exactly: its moment, as a time of the mix
// (h:mm:ss) when the mix's music is known or as a share of the mix (%, 0.1 steps) otherwise,
// and its beat (Hz, 0.1 steps) within the curve's range. The moment is read-only for the two
// end points, whose place in time is fixed. A value typed outside its range is kept as typed
// and refused at OK with the range named.
class PointEditDialog : public QDialog
{
    Q_OBJECT

public:
    struct Setup
    {
        bool hasTime = false;     // the moment is a time in seconds, not a percentage
        double position = 0.0;    // seconds or percent
        double minPosition = 0.0; // the moments the point may take, between its neighbours
        double maxPosition = 0.0;
        bool positionFixed = false;
        double hertz = 0.0;    // the value, in the unit below
        double minHertz = 0.0; // the values the point may take
        double maxHertz = 0.0;
        QString valueName; // a lane's name; empty for the beat
        QString valueUnit = QStringLiteral("Hz");
        bool pulse = false;  // the curve sets a pulse rate: the field says so
        double unit = 100.0; // positions per whole mix: its seconds with a time
    };

    // Point i of curve (a valid index) for a mix of musicSeconds (0 when its music is not
    // known) and a curve on scale (the beat's from 0 to its top, or a lane's).
    static Setup SetupFor(const CBeatCurve& curve, int i, double musicSeconds,
                          const CurveScale& scale, bool pulse);

    PointEditDialog(const Setup& setup, QWidget* parent = nullptr);

    // The moment entered, held between the limits: seconds or percent as given.
    double Position() const;
    double Hertz() const;
    // The point entered, as a curve holds it: its share of the mix and its fraction of the top.
    CurvePoint ChosenPoint() const;

    // "h:mm:ss" of whole seconds, and its reading (nullopt for anything else).
    static QString FormatTime(int seconds);
    static std::optional<int> ParseTime(const QString& text);

    QLineEdit* m_timeEdit = nullptr;         // with a time
    QDoubleSpinBox* m_positionBox = nullptr; // without
    QDoubleSpinBox* m_hertzBox = nullptr;
    QLabel* m_refusalLabel = nullptr; // says the range of a value refused, hidden until then

    void accept() override;

private:
    // The range of the first field whose value is outside it, as the refusal says it; empty
    // when every value may be taken.
    QString OutOfRange() const;

    Setup m_setup;
    bool m_positionEdited = false;
    bool m_hertzEdited = false;
};
