/*
 * Lists a tool bar's actions as checkable rows and writes the edited order and checks back to the
 * bar. The constructor stores guarded pointers to the actions and gives each row the index of its
 * own, so rows can move while the pointers stay put. Moving or checking a row changes only the
 * list widget. Apply alone changes the bar, and the OK button does not call it: it only ends the
 * dialog as accepted, so Apply is a separate call.
 */
#include "app/ToolbarCustomize.h"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

constexpr int kIndexRole = Qt::UserRole;

// Fields of the bar that carry no caption of their own.
const struct {
    const char* Name;
    const char* Caption;
} kFieldCaptions[] = {
    {"Calendar", "日期"}, {"spFontSize", "字号"}, {"edFont", "字体"}, {"cbOffice", "配置选择"}};

// Tries the most readable source first: a button's own text, then the table above, then the
// widget's object name, so a field missing from the table still gets a row label. An action
// without a widget shows its own text.
QString Caption(const QAction* action) {
    if (action->isSeparator()) return QString::fromUtf8("—— 分隔线 ——");
    const auto* widgetAction = qobject_cast<const QWidgetAction*>(action);
    const QWidget* widget = widgetAction ? widgetAction->defaultWidget() : nullptr;
    if (!widget) return action->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget);
        button && !button->text().isEmpty())
        return button->text();
    for (const auto& field : kFieldCaptions)
        if (widget->objectName() == QLatin1String(field.Name)) return QString::fromUtf8(field.Caption);
    return widget->objectName();
}

// A widget that is not a button falls back to the action's icon, which may be empty.
QIcon Icon(const QAction* action) {
    const auto* widgetAction = qobject_cast<const QWidgetAction*>(action);
    const auto* button =
        widgetAction ? qobject_cast<const QAbstractButton*>(widgetAction->defaultWidget()) : nullptr;
    return button ? button->icon() : action->icon();
}

}  // namespace

TfrmToolbarCustomize::TfrmToolbarCustomize(QToolBar* bar, QWidget* parent) : QDialog(parent), bar(bar) {
    setObjectName("frmToolbarCustomize");
    setWindowTitle(QString::fromUtf8("自定义工具栏"));
    resize(320, 420);

    auto* hint = new QLabel(QString::fromUtf8("勾选要显示的按钮，用“上移”“下移”调整顺序："), this);
    lbItems = new QListWidget(this);
    lbItems->setObjectName("lbItems");
    lbItems->setIconSize(QSize(24, 24));
    for (QAction* action : bar->actions()) {
        auto* item = new QListWidgetItem(Icon(action), Caption(action), lbItems);
        // Rows of fields without a picture as high as the buttons' rows.
        item->setSizeHint(QSize(200, 28));
        // Taken before the append, so it equals the index the action is about to get: 0 for the
        // first row.
        item->setData(kIndexRole, actions.size());
        actions.append(action);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(action->isVisible() ? Qt::Checked : Qt::Unchecked);
    }

    btnUp = new QPushButton(QString::fromUtf8("上移"), this);
    btnUp->setObjectName("btnUp");
    btnDown = new QPushButton(QString::fromUtf8("下移"), this);
    btnDown->setObjectName("btnDown");
    btnOK = new QPushButton(QString::fromUtf8("确定"), this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QString::fromUtf8("取消"), this);
    btnCancel->setObjectName("btnCancel");

    auto* side = new QVBoxLayout;
    side->addWidget(btnUp);
    side->addWidget(btnDown);
    side->addStretch();
    side->addWidget(btnOK);
    side->addWidget(btnCancel);
    auto* body = new QHBoxLayout;
    body->addWidget(lbItems, 1);
    body->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(body);

    connect(btnUp, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(btnDown, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lbItems, &QListWidget::currentRowChanged, this, &TfrmToolbarCustomize::SelectionChanged);
    // No row change has been signalled since the connection, so the buttons get their first state
    // here; with no current row both are disabled.
    SelectionChanged();
}

void TfrmToolbarCustomize::SelectionChanged() {
    const int row = lbItems->currentRow();
    btnUp->setEnabled(row > 0);
    btnDown->setEnabled(row >= 0 && row < lbItems->count() - 1);
}

void TfrmToolbarCustomize::MoveSelected(int step) {
    const int row = lbItems->currentRow();
    const int target = row + step;
    // Without a selection row is -1, and a step of +1 would give the valid target 0, so row needs
    // its own test.
    if (row < 0 || target < 0 || target >= lbItems->count()) return;
    // takeItem gives up the list's ownership and insertItem takes it back. The target needs no
    // correction: moving row 2 down, old row 3 slides to 2 and the item goes in at 3, behind it.
    QListWidgetItem* item = lbItems->takeItem(row);
    lbItems->insertItem(target, item);
    // Taking the item out moved the selection, so it is set again; repeated clicks then keep
    // moving the same item.
    lbItems->setCurrentRow(target);
}

void TfrmToolbarCustomize::Apply() {
    for (int i = 0; i < lbItems->count(); ++i) {
        const QListWidgetItem* item = lbItems->item(i);
        QAction* action = actions.value(item->data(kIndexRole).toInt());
        // The bar may have lost an item while the dialog was open.
        if (!action || !bar->actions().contains(action)) continue;
        // A hidden action is still added below, so it keeps its place in the order for when it is
        // shown again.
        action->setVisible(item->checkState() == Qt::Checked);
        // Adding an action the bar holds moves it to the end, so adding all in turn gives the new order.
        bar->addAction(action);
    }
}
