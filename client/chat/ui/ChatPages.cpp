/*
 * Keeps one tab per peer and carries text both ways: incoming messages reach the peer's tab
 * through ShowMessage, and a tab's Clicked signal leads to Send, which hands the typed text to the
 * messaging client. Use stamps a tab from a running counter, and MakeRoom compares those stamps
 * when it has to close a tab. The unread state lives in the page's "imageIndex" property, set by
 * ShowMessage, reset by MarkRead and read by MakeRoom, so the property and the tab icon have to
 * change together.
 */
#include "chat/ui/ChatPages.h"

#include "chat/ChatClient.h"
#include "chat/Presence.h"
#include "chat/ShownText.h"
#include "chat/ui/ChatImages.h"
#include "chat/ui/ChatTabSheet.h"
#include "chat/ui/Face.h"
#include "console/base/ClientFolder.h"
#include "console/base/Gbk.h"
#include "console/ui/console/MessageBoxes.h"

#include <QPlainTextEdit>
#include <QTabWidget>

#include <tuple>

namespace {

constexpr qsizetype kCaptionBytes = 64;

}  // namespace

TChatPages::TChatPages(QTabWidget* pages, const std::unique_ptr<TChatClient>& chatConn)
    : QObject(pages), pages(pages), chatConn(chatConn) {
    pages->setTabsClosable(true);
    connect(pages, &QTabWidget::tabCloseRequested, this, &TChatPages::Close);
}

// removeTab takes the page out of the control but leaves the widget alive, so it is deleted here,
// and only once control is back in the event loop.
void TChatPages::Close(int index) {
    QWidget* page = pages->widget(index);
    pages->removeTab(index);
    page->deleteLater();
}

void TChatPages::Use(TChatTabSheet* page) {
    page->LastUsed = ++useCount;
}

void TChatPages::MakeRoom() {
    if (pages->count() < kMaxChatTabs) return;
    // The page to go: never the one in front; one with typed text only when every other has some.
    int chosen = -1;
    // Tuples compare from left to right and false sorts before true: (false, true, 9) goes before
    // (true, false, 2), so typed text outweighs unread, and age decides only between equals.
    const auto rank = [this](int i) {
        const auto* page = qobject_cast<TChatTabSheet*>(pages->widget(i));
        const bool typed = page && !page->Input->document()->isEmpty();
        const bool unread = page && page->property("imageIndex").toInt() == Presence::kUnreadImage;
        return std::tuple(typed, unread, page ? page->LastUsed : 0);
    };
    for (int i = 0; i < pages->count(); ++i)
        if (i != pages->currentIndex() && (chosen < 0 || rank(i) < rank(chosen))) chosen = i;
    if (chosen >= 0) Close(chosen);
}

QString TChatPages::LogFolder() const {
    return ClientPath("log");
}

// The caption counts only for a new page; a page found by its id keeps the one it was made with.
TChatTabSheet* TChatPages::GetChatSheet(const QByteArray& peerId, const QByteArray& caption) {
    for (int i = 0; i < pages->count(); ++i) {
        auto* page = qobject_cast<TChatTabSheet*>(pages->widget(i));
        if (page && page->PeerId.compare(peerId, Qt::CaseInsensitive) == 0) {
            pages->setCurrentWidget(page);
            Use(page);
            return page;
        }
    }
    // Room is made before the page is added: with 30 tabs open one closes, and the new one brings
    // the count back to 30.
    MakeRoom();
    const QByteArray ownId = chatConn && chatConn->User ? chatConn->User->UserName : QByteArray();
    auto* page = new TChatTabSheet(ownId, peerId, LogFolder());
    connect(page, &TChatTabSheet::Clicked, this, &TChatPages::Send);
    connect(page, &TChatTabSheet::InputClicked, this, &TChatPages::MarkRead);
    connect(page, &TChatTabSheet::FaceButtonClicked, this, [](TChatTabSheet* sheet) {
        if (frmFace) frmFace->OpenFor(sheet);
    });
    pages->addTab(page, GbkToQString(ShownText(caption, kCaptionBytes, 1)));
    pages->setCurrentWidget(page);
    Use(page);
    return page;
}

void TChatPages::ShowMessage(const TChatMessage& message) {
    TChatTabSheet* page = GetChatSheet(message.PeerId, message.Caption);
    page->AddChatMessage(message.Header, message.Text, message.FaceIndex);
    // Coming to the front does not count as read: the mark stays until a click into the input box
    // calls MarkRead.
    pages->setTabIcon(pages->indexOf(page), ChatStatusIcon(Presence::kUnreadImage));
    page->setProperty("imageIndex", Presence::kUnreadImage);
    pages->setCurrentWidget(page);
}

void TChatPages::EnableChatSheets(bool enabled) {
    for (int i = 0; i < pages->count(); ++i)
        if (auto* page = qobject_cast<TChatTabSheet*>(pages->widget(i))) page->EnableChatSheet(enabled);
}

void TChatPages::Send(TChatTabSheet* page) {
    Use(page);
    if (page->Input->document()->isEmpty()) return;
    // The client of the current sign-in, looked up at each send: a tab outlives sign-outs. Nothing can go
    // out without a signed-in connection: the agent is told, and the typed text stays.
    if (!chatConn || !chatConn->Logined || !chatConn->User) {
        ShowMessageBox(page, QMessageBox::Warning, QString::fromUtf8("注意"),
                       QString::fromUtf8("消息服务未连接，消息没有发出"), QMessageBox::Ok);
        return;
    }
    // A tab made before the sign-in has no own id yet; it is needed now because TakeInputText
    // writes it into the header.
    if (page->OwnId.isEmpty()) page->OwnId = chatConn->User->UserName;
    // This also moves the text into the history and the log and empties the memo, so it has to
    // come after the connection check.
    const QByteArray text = page->TakeInputText();
    if (text.isEmpty()) return;
    chatConn->SendMsg(page->PeerId, text, QByteArray::number(page->GetFaceIndex()));
}

void TChatPages::MarkRead(TChatTabSheet* page) {
    Use(page);
    pages->setTabIcon(pages->indexOf(page), QIcon());
    page->setProperty("imageIndex", Presence::kNoImage);
    if (chatConn) chatConn->MsgEntered();
}
