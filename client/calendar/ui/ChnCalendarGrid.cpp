/*
 * Lays out a fixed table of cells from column widths and row heights and turns painting, mouse and
 * key events into calls to the owner's callbacks. A left press finds the cell under the pointer
 * and asks OnSelectCell before that cell becomes current. A press on the cell that is already
 * current arms OnClick, which the release then fires.
 */
#include "calendar/ui/ChnCalendarGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TChnCalendarGrid::TChnCalendarGrid(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

QRect TChnCalendarGrid::CellRect(int col, int row) const {
    int x = 0, y = 0;
    for (int c = 0; c < col; ++c) x += ColWidths[c];
    for (int r = 0; r < row; ++r) y += RowHeights[r];
    return QRect(x, y, ColWidths[col], RowHeights[row]);
}

// A position past the last column or row returns false and leaves col and row unwritten. A column
// of width 0 contains no point, so it can't be hit.
bool TChnCalendarGrid::CellAt(const QPoint& pos, int* col, int* row) const {
    for (int r = 0; r < kRowCount; ++r) {
        for (int c = 0; c < kColCount; ++c) {
            if (CellRect(c, r).contains(pos)) {
                *col = c;
                *row = r;
                return true;
            }
        }
    }
    return false;
}

bool TChnCalendarGrid::MoveCurrent(int col, int row) {
    if (col == Col && row == Row) return true;
    // The callback runs before Col and Row change, so it still sees the old cell.
    if (OnSelectCell && !OnSelectCell(col, row)) return false;
    Col = col;
    Row = row;
    update();
    return true;
}

void TChnCalendarGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!OnDrawCell) return;
    for (int r = 0; r < kRowCount; ++r) {
        for (int c = 0; c < kColCount; ++c) {
            painter.save();
            OnDrawCell(painter, c, r, CellRect(c, r));
            painter.restore();
        }
    }
}

void TChnCalendarGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    if (OnMouseDown) OnMouseDown();
    int col = 0, row = 0;
    // Cleared before the lookup, so a press outside the cells can't keep an earlier press armed.
    pressOnCurrent = false;
    if (!CellAt(event->position().toPoint(), &col, &row)) return;
    pressOnCurrent = col == Col && row == Row;
    if (!pressOnCurrent) MoveCurrent(col, row);
}

void TChnCalendarGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressOnCurrent) return;
    pressOnCurrent = false;
    if (OnClick) OnClick();
}

void TChnCalendarGrid::keyPressEvent(QKeyEvent* event) {
    if (OnKeyPress && OnKeyPress(*event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}
