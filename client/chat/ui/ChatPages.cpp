#include "ChatPages.h"

#include "ChatClient.h"
#include "Gbk.h"
#include "Main.h"
#include "TextUtil.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr char kPeerProperty[] = "peerId";
constexpr int kInputHeight = 100;

QPlainTextEdit* History(QWidget* page) {
    return page->findChild<QPlainTextEdit*>("History");
}

QPlainTextEdit* Input(QWidget* page) {
    return page->findChild<QPlainTextEdit*>("Input");
}

}  // namespace

TChatPages::TChatPages(QTabWidget* pages) : QObject(pages), pages(pages) {
    pages->setTabsClosable(true);
    connect(pages, &QTabWidget::tabCloseRequested, this, [this](int index) {
        QWidget* page = this->pages->widget(index);
        this->pages->removeTab(index);
        page->deleteLater();
    });
}

QWidget* TChatPages::GetChatSheet(const QByteArray& peerId, const QByteArray& caption) {
    for (int i = 0; i < pages->count(); ++i) {
        QWidget* page = pages->widget(i);
        if (page->property(kPeerProperty).toByteArray().compare(peerId, Qt::CaseInsensitive) == 0) {
            pages->setCurrentWidget(page);
            return page;
        }
    }
    auto* page = new QWidget;
    page->setProperty(kPeerProperty, peerId);
    auto* history = new QPlainTextEdit(page);
    history->setObjectName("History");
    history->setReadOnly(true);
    auto* input = new QPlainTextEdit(page);
    input->setObjectName("Input");
    input->setFixedHeight(kInputHeight);
    input->installEventFilter(this);
    input->viewport()->installEventFilter(this);
    auto* send = new QPushButton(QString::fromUtf8("发送"), page);
    send->setObjectName("SendButton");
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(input, 1);
    bottom->addWidget(send, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(history, 1);
    layout->addLayout(bottom);
    connect(send, &QPushButton::clicked, this, [this, page] { Send(page); });
    pages->addTab(page, GbkToQString(caption));
    pages->setCurrentWidget(page);
    return page;
}

void TChatPages::ShowMessage(const TChatMessage& message) {
    QWidget* page = GetChatSheet(message.PeerId, message.Caption);
    AddChatMessage(page, message.Header, message.Text, message.FaceIndex);
    pages->setTabIcon(pages->indexOf(page),
                      QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation));
    pages->setCurrentWidget(page);
}

void TChatPages::EnableChatSheets(bool enabled) {
    for (int i = 0; i < pages->count(); ++i) {
        QWidget* page = pages->widget(i);
        for (QWidget* part : {static_cast<QWidget*>(History(page)), static_cast<QWidget*>(Input(page)),
                              page->findChild<QWidget*>("SendButton")})
            if (part) part->setEnabled(enabled);
    }
}

void TChatPages::AddChatMessage(QWidget* page, const QByteArray& header, const QByteArray& text, int face) {
    QPlainTextEdit* history = History(page);
    QByteArray line = "[" + GetTimeStr() + "]" + header;
    if (face != 0) line += "[" + QByteArray::number(face) + "]";
    history->appendPlainText(GbkToQString(line));
    history->appendPlainText(GbkToQString(text));
    history->verticalScrollBar()->setValue(history->verticalScrollBar()->maximum());
}

void TChatPages::Send(QWidget* page) {
    QPlainTextEdit* input = Input(page);
    const QByteArray text = QStringToGbk(input->toPlainText());
    if (text.isEmpty() || !ChatConn || !ChatConn->User) return;
    AddChatMessage(page, "[" + ChatConn->User->UserName + Utf8ToGbk("我]说："), text, 0);
    input->clear();
    ChatConn->SendMsg(page->property(kPeerProperty).toByteArray(), text, "0");
}

void TChatPages::MarkRead(QWidget* page) {
    pages->setTabIcon(pages->indexOf(page), QIcon());
    if (ChatConn) ChatConn->MsgEntered();
}

bool TChatPages::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) {
        for (QWidget* page = qobject_cast<QWidget*>(watched); page; page = page->parentWidget())
            if (pages->indexOf(page) >= 0) {
                MarkRead(page);
                break;
            }
    }
    return QObject::eventFilter(watched, event);
}
