#include "ChatPages.h"

#include "ChatClient.h"
#include "ChatImages.h"
#include "ChatTabSheet.h"
#include "ClientFolder.h"
#include "Face.h"
#include "Gbk.h"
#include "Main.h"

#include <QPlainTextEdit>
#include <QTabWidget>

namespace {

constexpr int kUnreadImage = 0;

}  // namespace

TChatPages::TChatPages(QTabWidget* pages) : QObject(pages), pages(pages) {
    pages->setTabsClosable(true);
    connect(pages, &QTabWidget::tabCloseRequested, this, [this](int index) {
        QWidget* page = this->pages->widget(index);
        this->pages->removeTab(index);
        page->deleteLater();
    });
}

QString TChatPages::LogFolder() const {
    return ClientPath("log");
}

TChatTabSheet* TChatPages::GetChatSheet(const QByteArray& peerId, const QByteArray& caption) {
    for (int i = 0; i < pages->count(); ++i) {
        auto* page = qobject_cast<TChatTabSheet*>(pages->widget(i));
        if (page && page->PeerId.compare(peerId, Qt::CaseInsensitive) == 0) {
            pages->setCurrentWidget(page);
            return page;
        }
    }
    const QByteArray ownId = ChatConn && ChatConn->User ? ChatConn->User->UserName : QByteArray();
    auto* page = new TChatTabSheet(ownId, peerId, LogFolder());
    connect(page, &TChatTabSheet::Clicked, this, &TChatPages::Send);
    connect(page, &TChatTabSheet::InputClicked, this, &TChatPages::MarkRead);
    connect(page, &TChatTabSheet::FaceButtonClicked, this, [](TChatTabSheet* sheet) {
        if (frmFace) frmFace->OpenFor(sheet);
    });
    pages->addTab(page, GbkToQString(caption));
    pages->setCurrentWidget(page);
    return page;
}

void TChatPages::ShowMessage(const TChatMessage& message) {
    TChatTabSheet* page = GetChatSheet(message.PeerId, message.Caption);
    page->AddChatMessage(message.Header, message.Text, message.FaceIndex);
    pages->setTabIcon(pages->indexOf(page), ChatStatusIcon(kUnreadImage));
    page->setProperty("imageIndex", 0);
    pages->setCurrentWidget(page);
}

void TChatPages::EnableChatSheets(bool enabled) {
    for (int i = 0; i < pages->count(); ++i)
        if (auto* page = qobject_cast<TChatTabSheet*>(pages->widget(i))) page->EnableChatSheet(enabled);
}

void TChatPages::Send(TChatTabSheet* page) {
    // The client of the current sign-in, looked up at each send: a tab outlives sign-outs.
    if (!ChatConn || !ChatConn->User) return;
    if (page->OwnId.isEmpty()) page->OwnId = ChatConn->User->UserName;
    const QByteArray text = page->TakeInputText();
    if (text.isEmpty()) return;
    ChatConn->SendMsg(page->PeerId, text, QByteArray::number(page->GetFaceIndex()));
}

void TChatPages::MarkRead(TChatTabSheet* page) {
    pages->setTabIcon(pages->indexOf(page), QIcon());
    page->setProperty("imageIndex", -1);
    if (ChatConn) ChatConn->MsgEntered();
}
