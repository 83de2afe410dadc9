#pragma once

#include <QAccessibleWidget>

class CGraphDlg;

// The curve editor as assistive technology sees it: a chart named after the beat curve whose
// description lists the points (their number, then each point's moment and beat).
class CurveAccessible : public QAccessibleWidget
{
public:
    explicit CurveAccessible(CGraphDlg* graph);

    QString text(QAccessible::Text t) const override;

private:
    CGraphDlg* Graph() const;
};

// Makes Qt's accessibility use CurveAccessible for every curve editor; once per program.
void InstallCurveAccessible();
// Tells listening assistive technology that the editor's points have changed.
void NotifyCurveAccessible(CGraphDlg* graph);
