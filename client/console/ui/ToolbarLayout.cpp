/*
 * Writes the order and visibility of a tool bar's items to an INI section named after the bar, and
 * rebuilds the order from it. Both directions identify an item through ItemName, so object names
 * must stay the same between runs.
 */
#include "ToolbarLayout.h"

#include "IniFile.h"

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

QByteArray Key(const char* prefix, int index) {
    return prefix + QByteArray::number(index);
}

}  // namespace

void SaveToolbarLayout(const QToolBar* bar, const QString& path) {
    TIniFile ini(path);
    const QByteArray section = bar->objectName().toLatin1();
    // Clears the old entries first; a shorter bar would otherwise leave higher-numbered items
    // behind.
    ini.EraseSection(section);
    const QList<QAction*> actions = bar->actions();
    ini.WriteInteger(section, "Count", actions.size());
    for (int i = 0; i < actions.size(); ++i) {
        ini.WriteString(section, Key("Item", i + 1), ItemName(actions[i]));
        ini.WriteBool(section, Key("Visible", i + 1), actions[i]->isVisible());
    }
    ini.UpdateFile();
}

void RestoreToolbarLayout(QToolBar* bar, const QString& path) {
    const TIniFile ini(path);
    const QByteArray section = bar->objectName().toLatin1();
    const int count = ini.ReadInteger(section, "Count", 0);
    // Without a saved layout the bar keeps its present order.
    if (count <= 0) return;

    QList<QAction*> unplaced = bar->actions();
    QList<QAction*> order;
    for (int i = 1; i <= count; ++i) {
        const QByteArray name = ini.ReadString(section, Key("Item", i), {});
        const auto it = std::find_if(unplaced.begin(), unplaced.end(), [&name](const QAction* a) {
            return !name.isEmpty() && ItemName(a) == name;
        });
        if (it == unplaced.end()) continue;
        QAction* action = *it;
        // Each action is placed once. Separators share the name "-", so the second saved "-" takes
        // the next separator still unplaced.
        unplaced.erase(it);
        action->setVisible(ini.ReadBool(section, Key("Visible", i), true));
        order.append(action);
    }
    // Actions the file does not know go last: with B, A saved and A, B, C on the bar, the result
    // is B, A, C.
    order.append(unplaced);
    // Adding an action the bar holds moves it to the end, so adding all in turn gives the new order.
    for (QAction* action : order) bar->addAction(action);
}
