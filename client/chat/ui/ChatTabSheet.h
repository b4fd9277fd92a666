#pragma once

#include <QByteArray>
#include <QWidget>

#include <functional>
#include <memory>

class QFrame;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TChatLog;
class TLinkView;

// One conversation on the messaging page control: the history, the input box, the send and face buttons,
// and the chat log that keeps every message text the tab shows.
class TChatTabSheet : public QWidget {
    Q_OBJECT
public:
    // logFolder: where "chat_<own>_<peer>.txt" is appended; empty for no log.
    TChatTabSheet(const QByteArray& ownId, const QByteArray& peerId, const QString& logFolder,
                  QWidget* parent = nullptr);
    ~TChatTabSheet() override;

    // "[mm-dd hh:nn:ss]" + header, the face picture when face is not 0, then the text; the text goes to
    // the log as one entry. The history shows a long text in part and keeps the newest messages only;
    // the log keeps every text whole.
    void AddChatMessage(const QByteArray& header, const QByteArray& text, int face);
    // The agent's input into the history (with the chosen face) and out of the memo; empty when the memo
    // is empty.
    QByteArray TakeInputText();
    int GetFaceIndex() const { return faceIndex; }
    void SetFaceIndex(int index);
    // The history, the memo and the send button together; the face button stays as it is.
    void EnableChatSheet(bool enabled);

    QByteArray PeerId;
    QByteArray OwnId;
    // When the agent or a message last used the tab (a count kept by the pages).
    quint64 LastUsed = 0;
    TLinkView* History = nullptr;
    QFrame* InputPanel = nullptr;
    QPlainTextEdit* Input = nullptr;
    QPushButton* SendButton = nullptr;
    QToolButton* FaceButton = nullptr;
    std::unique_ptr<TChatLog> Log;

    // Face picture of an index (1-based); null when there is none. Set by the emoticon picker.
    static std::function<QImage(int)> FaceImage;

signals:
    // The send button: the tab asks to send its input.
    void Clicked(TChatTabSheet* sheet);
    // A click into the input box.
    void InputClicked(TChatTabSheet* sheet);
    void FaceButtonClicked(TChatTabSheet* sheet);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RVJump(const QByteArray& tag, int textStyle);

    int faceIndex = 0;
};
