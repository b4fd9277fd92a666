/*
 * Builds the widgets of one conversation and puts its messages into the history and the log. Typed
 * and incoming texts take the same path: TakeInputText turns the memo into GBK and calls
 * AddChatMessage, which renders header, face and text as one history entry and then appends the
 * text to the log. The buttons and clicks into the memo only emit signals that carry this tab, so
 * sending and face picking are left to the receivers. A link clicked in the history is passed to
 * the system message window.
 */
#include "chat/ui/ChatTabSheet.h"

#include "chat/ChatLog.h"
#include "chat/ChatLogName.h"
#include "chat/NoticeMarkup.h"
#include "chat/ShownText.h"
#include "chat/ui/LinkView.h"
#include "chat/ui/SystemMsg.h"
#include "console/base/ClientFolder.h"
#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/base/TextUtil.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

// Shared by all tabs. While it is empty, messages and face buttons simply go without a picture.
std::function<QImage(int)> TChatTabSheet::FaceImage;

namespace {

constexpr int kPanelHeight = 100;
constexpr int kMemoWidth = 350;
// What a tab's history keeps in view; its log keeps every message.
constexpr int kHistoryMessages = 200;
constexpr qsizetype kHistoryBytes = 512 * 1024;

}  // namespace

TChatTabSheet::TChatTabSheet(const QByteArray& ownId, const QByteArray& peerId, const QString& logFolder,
                             QWidget* parent)
    : QWidget(parent), PeerId(peerId), OwnId(ownId) {
    History = new TLinkView(12, this);
    History->setObjectName("History");
    History->setFrameShape(QFrame::NoFrame);
    History->SetMaxEntries(kHistoryMessages, kHistoryBytes);
    InputPanel = new QFrame(this);
    InputPanel->setObjectName("InputPanel");
    InputPanel->setFixedHeight(kPanelHeight);
    // The memo, the face button and the send button always fit.
    InputPanel->setMinimumWidth(kMemoWidth + 160);
    InputPanel->setAutoFillBackground(true);
    QPalette panelColours = InputPanel->palette();
    panelColours.setColor(QPalette::Window, QColor(0xC0, 0xDC, 0xC0));
    panelColours.setColor(QPalette::Button, QColor(0xC0, 0xDC, 0xC0));
    InputPanel->setPalette(panelColours);
    Input = new QPlainTextEdit(InputPanel);
    Input->setObjectName("Input");
    Input->setGeometry(0, 0, kMemoWidth, kPanelHeight);
    Input->setFrameShape(QFrame::Box);
    Input->setLineWidth(1);
    Input->installEventFilter(this);
    // Mouse presses on the text arrive at the viewport, not at the edit around it, so InputClicked
    // depends on this second filter.
    Input->viewport()->installEventFilter(this);
    SendButton = new QPushButton(QString::fromUtf8("发送"), InputPanel);
    SendButton->setObjectName("SendButton");
    // The button ends at 350 + 70 + 80 = 500, inside the panel's minimum width of 350 + 160 = 510.
    SendButton->setGeometry(kMemoWidth + 70, 20, 80, 24);
    FaceButton = new QToolButton(InputPanel);
    FaceButton->setObjectName("FaceButton");
    FaceButton->setGeometry(kMemoWidth + 10, 20, 50, 50);
    FaceButton->setIconSize(QSize(40, 40));
    SetFaceIndex(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(History, 1);
    layout->addWidget(InputPanel);
    connect(History, &TLinkView::Jump, this, &TChatTabSheet::RVJump);
    connect(SendButton, &QPushButton::clicked, this, [this] { emit Clicked(this); });
    connect(FaceButton, &QToolButton::clicked, this, [this] { emit FaceButtonClicked(this); });
    if (!logFolder.isEmpty()) {
        MakePrivatePath(logFolder);
        // With an empty folder Log stays null, which AddChatMessage checks before it appends.
        Log = std::make_unique<TChatLog>(logFolder + "/" + ChatLogFileName(OwnId, PeerId));
    }
}

// Defined here because the header only declares TChatLog, and the unique_ptr needs the complete
// type to delete it.
TChatTabSheet::~TChatTabSheet() = default;

void TChatTabSheet::AddChatMessage(const QByteArray& header, const QByteArray& text, int face) {
    // Has to come before the first piece: the view adds each piece's bytes to the newest entry and
    // drops old entries whole, so without it this message would count towards the one before.
    History->BeginEntry();
    RenderLinkMarkup(History, "[" + GetTimeStr() + "]" + ShownText(header, kBoxTextBytes, 1));
    if (face != 0) {
        const QImage picture = FaceImage ? FaceImage(face) : QImage();
        // A face beyond the picture list adds nothing.
        if (!picture.isNull()) {
            // The name depends on the index alone, so face 5 is "face:5" in every message and the
            // document keeps one picture for it however often it is used.
            const QString name = "face:" + QString::number(face);
            History->document()->addResource(QTextDocument::ImageResource, QUrl(name), picture);
            QTextCursor cursor(History->document());
            cursor.movePosition(QTextCursor::End);
            cursor.insertImage(name);
        }
    }
    RenderLinkMarkup(History, ShownText(text, kShownMessageBytes));
    History->ScrollToEnd();
    // The log gets the text uncut, without time, header or face. A failed append leaves the
    // message in the history and is only noted in the main log.
    if (Log && !Log->Append(text) && MainLog)
        MainLog->WriteLine("chat log not written: " + QFile::encodeName(Log->Path()));
}

QByteArray TChatTabSheet::TakeInputText() {
    const QByteArray text = QStringToGbk(Input->toPlainText());
    if (text.isEmpty()) return text;
    // The text shows up in the history before the caller sends it. The chosen face is not reset:
    // Send reads it after this call, and it stays for the next message.
    AddChatMessage("[" + OwnId + Utf8ToGbk("我]说："), text, faceIndex);
    Input->clear();
    return text;
}

// Index 0 asks for a picture here as well, although AddChatMessage draws none for it.
void TChatTabSheet::SetFaceIndex(int index) {
    faceIndex = index;
    const QImage picture = FaceImage ? FaceImage(index) : QImage();
    FaceButton->setIcon(picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
    FaceButton->setProperty("imageIndex", index);
}

void TChatTabSheet::EnableChatSheet(bool enabled) {
    History->setEnabled(enabled);
    Input->setEnabled(enabled);
    SendButton->setEnabled(enabled);
}

void TChatTabSheet::RVJump(const QByteArray& tag, int textStyle) {
    // Runs as a slot, and an exception must not travel through Qt's signal delivery into the event
    // loop, so it ends here as a log line.
    try {
        if (frmSystemMsg) frmSystemMsg->RouteChatLink(tag, textStyle);
    } catch (const std::exception& e) {
        if (MainLog) MainLog->WriteLine(QByteArray("chat link: ") + e.what());
    }
}

bool TChatTabSheet::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == Input || watched == Input->viewport()) && event->type() == QEvent::MouseButtonPress)
        emit InputClicked(this);
    // The press is only observed and goes on to the memo, so the click still places the caret.
    return QWidget::eventFilter(watched, event);
}
