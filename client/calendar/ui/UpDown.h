#pragma once

#include <QWidget>

#include <functional>

// A pair of small arrow buttons stepping a position within a range; a step fires OnClick.
class TUpDown : public QWidget {
public:
    explicit TUpDown(QWidget* parent = nullptr);

    void SetRange(int min, int max);
    int Min() const { return min; }
    int Max() const { return max; }
    int Position() const { return position; }
    void SetPosition(int value);  // clamped, fires nothing

    void StepUp();
    void StepDown();

    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int min = 0, max = 100, position = 0;
};
