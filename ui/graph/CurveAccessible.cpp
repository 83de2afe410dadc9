/*
 * Gives the curve editor its face for assistive technology. Qt asks the factory for each object,
 * and the factory hands back a CurveAccessible only for a CGraphDlg widget. That object's
 * description is read from the editor's points, and its name follows the scale shown.
 * InstallCurveAccessible registers the factory once, and NotifyCurveAccessible is called after the
 * points change.
 */
#include "ui/graph/CurveAccessible.h"

#include "engine/text/StringTable.h"
#include "ui/graph/CGraphDlg.h"

#include <QAccessible>

namespace {

QAccessibleInterface* CurveFactory(const QString& className, QObject* object)
{
    // Any other class, or an object that is not a widget, gets null.
    if (className == QLatin1String("CGraphDlg") && object != nullptr && object->isWidgetType())
        return new CurveAccessible(static_cast<CGraphDlg*>(object));
    return nullptr;
}

} // namespace

CurveAccessible::CurveAccessible(CGraphDlg* graph)
    : QAccessibleWidget(graph, QAccessible::Chart, QString::fromUtf8(LoadString(IDS_NAME_CURVE)))
{
}

CGraphDlg* CurveAccessible::Graph() const
{
    return static_cast<CGraphDlg*>(widget());
}

QString CurveAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Description)
        return Graph()->DescribePoints();
    // A lane is named after it: "Carrier curve".
    if (t == QAccessible::Name && Graph()->Scale().IsLane())
        return QString::fromUtf8(LoadString(IDS_NAME_LANE_CURVE)).arg(Graph()->Scale().name);
    return QAccessibleWidget::text(t);
}

void InstallCurveAccessible()
{
    static bool installed = false;
    if (installed)
        return;
    QAccessible::installFactory(CurveFactory);
    installed = true;
}

void NotifyCurveAccessible(CGraphDlg* graph)
{
    // With no assistive client listening, no event is built or sent.
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(graph, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}
