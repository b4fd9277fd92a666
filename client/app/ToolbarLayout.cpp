#include "app/ToolbarLayout.h"

#include "console/base/IniFile.h"
#include "console/settings/ToolbarLayoutFile.h"

#include <QAction>
#include <QList>
#include <QToolBar>
#include <QWidgetAction>

#include <algorithm>

namespace {

constexpr char kSeparator[] = "-";

// Widgets put on the bar carry the names; plain actions carry their own.
QByteArray ItemName(const QAction* action) {
    if (action->isSeparator()) return kSeparator;
    if (const auto* widgetAction = qobject_cast<const QWidgetAction*>(action);
        widgetAction && widgetAction->defaultWidget())
        return widgetAction->defaultWidget()->objectName().toLatin1();
    return action->objectName().toLatin1();
}

}  // namespace

void SaveToolbarLayout(const QToolBar* bar, const QString& path) {
    TIniFile ini(path);
    QList<TToolbarLayoutItem> items;
    for (const QAction* action : bar->actions()) items.append({ItemName(action), action->isVisible()});
    WriteToolbarLayout(ini, bar->objectName().toLatin1(), items);
    ini.UpdateFile();
}

void RestoreToolbarLayout(QToolBar* bar, const QString& path) {
    const QList<TToolbarLayoutItem> items = ReadToolbarLayout(TIniFile(path), bar->objectName().toLatin1());
    if (items.isEmpty()) return;

    QList<QAction*> unplaced = bar->actions();
    QList<QAction*> order;
    for (const TToolbarLayoutItem& item : items) {
        const auto it = std::find_if(unplaced.begin(), unplaced.end(),
                                     [&item](const QAction* a) { return ItemName(a) == item.Name; });
        if (it == unplaced.end()) continue;
        QAction* action = *it;
        unplaced.erase(it);
        action->setVisible(item.Visible);
        order.append(action);
    }
    order.append(unplaced);
    // Adding an action the bar holds moves it to the end, so adding all in turn gives the new order.
    for (QAction* action : order) bar->addAction(action);
}
