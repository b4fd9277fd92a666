#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QKeyEvent;
class QPainter;

// The month view's day grid: fixed columns and rows, a current cell, and no drawing of its own; the
// owner draws every cell and decides which cells may become current.
class TChnCalendarGrid : public QWidget {
public:
    static constexpr int kColCount = 9;
    static constexpr int kRowCount = 7;

    explicit TChnCalendarGrid(QWidget* parent = nullptr);

    std::vector<int> ColWidths = std::vector<int>(kColCount, 20);
    std::vector<int> RowHeights = std::vector<int>(kRowCount, 20);
    int Col = 1;
    int Row = 1;

    QRect CellRect(int col, int row) const;
    bool CellAt(const QPoint& pos, int* col, int* row) const;
    // Moves the current cell when OnSelectCell allows it; returns whether it moved.
    bool MoveCurrent(int col, int row);

    std::function<void(QPainter& painter, int col, int row, const QRect& rect)> OnDrawCell;
    std::function<bool(int col, int row)> OnSelectCell;
    std::function<void()> OnClick;  // a press and release on the cell that was already current
    std::function<void()> OnMouseDown;
    // A key pressed while the grid has the focus; returns whether the owner took it.
    std::function<bool(const QKeyEvent& event)> OnKeyPress;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool pressOnCurrent = false;
};
