#pragma once

#include <QWidget>

#include <functional>

class QListWidget;
class QPushButton;
struct TFriendRequest;

// The friend requests waiting for the agent's answer, gathered in one small window instead of a box each:
// a row per request ("<id>要添加您为好友，确认吗？"), and "是" and "否" that answer the selected row. It
// shows itself when a request comes and hides when none is left; closing it leaves the requests waiting.
class TFriendRequestList : public QWidget {
    Q_OBJECT
public:
    explicit TFriendRequestList(QWidget* parent = nullptr);

    // Shows the requests that wait now (the window opens when there are any and closes when there are none).
    void ShowRequests(const QList<TFriendRequest>& requests);
    // The answer to the selected request (the first when none is selected); the window calls it with the
    // asker's id.
    std::function<void(const QByteArray& asker, bool accept)> Answer;

    QListWidget* List = nullptr;
    QPushButton* YesButton = nullptr;
    QPushButton* NoButton = nullptr;

private:
    void AnswerSelected(bool accept);
};
