#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

class QAction;
class QListWidget;
class QPushButton;
class QToolBar;

// The tool bar's customise dialog: the bar's items in their order, each checked when it shows. The agent
// moves items up and down and checks or unchecks them; "确定" puts that layout on the bar, "取消" leaves the
// bar as it was.
class TfrmToolbarCustomize : public QDialog {
    Q_OBJECT
public:
    explicit TfrmToolbarCustomize(QToolBar* bar, QWidget* parent = nullptr);

    QListWidget* lbItems = nullptr;
    QPushButton* btnUp = nullptr;
    QPushButton* btnDown = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // Moves the selected item one place up (-1) or down (+1).
    void MoveSelected(int step);
    // Puts the list's order and checks on the bar.
    void Apply();

private:
    void SelectionChanged();

    QToolBar* bar;
    QList<QPointer<QAction>> actions;  // as the bar had them; the list's items carry their indexes
};
