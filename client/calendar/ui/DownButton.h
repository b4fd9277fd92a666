#pragma once

#include <QWidget>

#include <functional>

// The date picker's drop-down button: normal, hot while the mouse is over it, pressed while the left
// button is held; a click fires OnClick.
class TDownButton : public QWidget {
public:
    enum class State { Normal, Hot, Pressed };

    explicit TDownButton(QWidget* parent = nullptr);

    State ButtonState() const { return state; }
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetState(State next);

    State state = State::Normal;
};
