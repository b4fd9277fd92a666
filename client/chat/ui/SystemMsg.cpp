/*
 * Builds a small fixed-size window that appends link mark-up to a text view and acts on the links
 * clicked in it. A click arrives as a tag and a text style; RouteNoticeLink turns the tag,
 * together with the address from ServerBase, into a console command, a page in a tab of the desk,
 * or an address for OpenUrl. The window's own view reports to rvChatJump, while RouteChatLink
 * applies tighter rules to the tags passed to it. Both share the desk pointer, which is null until
 * BindToDesk, so commands and tabs have no effect before that call.
 */
#include "chat/ui/SystemMsg.h"

#include "chat/NoticeLink.h"
#include "chat/NoticeMarkup.h"
#include "chat/ui/IChatDesk.h"
#include "chat/ui/LinkView.h"
#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/session/ClientSession.h"
#include "console/settings/GlobalSetting.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>

#include <exception>

TfrmSystemMsg* frmSystemMsg = nullptr;

namespace {

constexpr int kWidth = 292;
constexpr int kShapeHeight = 11;
constexpr int kViewHeight = 208;
constexpr int kCloseLeft = 267;
constexpr int kNoticePointSize = 9;
// The newest notices are kept (a notice takes about two paragraphs), so a flood of them costs the same for
// each and takes bounded memory.
constexpr int kMaxNoticeParagraphs = 1000;

}  // namespace

TfrmSystemMsg::TfrmSystemMsg(QWidget* parent) : TSingleWindow("frmSystemMsg", "系统提醒", parent) {
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
    // The strip and the view are stacked, so the height is 11 + 208 = 219. The close mark starts
    // at 267 and is 25 wide, which ends it at the right edge, 292.
    setFixedSize(kWidth, kShapeHeight + kViewHeight);

    RzFormShape1 = new QLabel(this);
    RzFormShape1->setObjectName("RzFormShape1");
    RzFormShape1->setGeometry(0, 0, kWidth, kShapeHeight);
    RzFormShape1->setAutoFillBackground(true);
    RzFormShape1->setStyleSheet(
        "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #6fa0e0, "
        "stop:1 #3a70c0);");

    RzBorder1 = new QLabel(QString::fromUtf8("×"), this);
    RzBorder1->setObjectName("RzBorder1");
    RzBorder1->setGeometry(kCloseLeft, 0, 25, 9);
    RzBorder1->setAlignment(Qt::AlignCenter);
    RzBorder1->setStyleSheet("color: white; font-size: 8px;");
    RzBorder1->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so the mouse events of the close mark are picked up in
    // eventFilter.
    RzBorder1->installEventFilter(this);

    rvChat = new TLinkView(kNoticePointSize, this);
    rvChat->setObjectName("rvChat");
    rvChat->SetParagraphLimit(kMaxNoticeParagraphs);
    rvChat->setGeometry(0, kShapeHeight, kWidth, kViewHeight);
    QPalette palette = rvChat->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Highlight).lighter(170));
    rvChat->setPalette(palette);
    connect(rvChat, &TLinkView::Jump, this, &TfrmSystemMsg::rvChatJump);

    // Both callers test this function before calling it, because calling an empty std::function
    // throws.
    OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

// Only the address is kept, so the desk has to outlive the link clicks that follow.
void TfrmSystemMsg::BindToDesk(IChatDesk& desk) {
    this->desk = &desk;
}

QByteArray TfrmSystemMsg::ServerBase() {
    TClientSession* session = desk ? desk->Session() : nullptr;
    const QByteArray scheme = session ? session->Scheme : QByteArray("http://");
    return scheme + Setting.DEFAULT_HOST + ":" + QByteArray::number(Setting.DEFAULT_PORT) + "/";
}

void TfrmSystemMsg::OpenLinkInTab(const TNoticeLink& link) {
    if (desk) desk->OpenInTab(link.Tab, link.Url);
}

void TfrmSystemMsg::ShowNotice(const QByteArray& markup) {
    RenderLinkMarkup(rvChat, markup);
    ShowInFront(false);
    rvChat->ScrollToEnd();
}

void TfrmSystemMsg::rvChatJump(const QByteArray& tag, int textStyle) {
    // Clicks on link pieces of other text styles end here.
    if (textStyle != kNoticeJumpStyle) return;
    try {
        const TNoticeLink link = RouteNoticeLink(tag, ServerBase());
        switch (link.Kind) {
            case TNoticeLink::RunCommand:
                if (desk) desk->RunConsoleCommand(link.Command);
                break;
            case TNoticeLink::OpenInTab:
                OpenLinkInTab(link);
                break;
            case TNoticeLink::OpenOutside: {
                const QUrl url(GbkToQString(link.Url));
                if (url.isValid() && OpenUrl) OpenUrl(url);
                break;
            }
        }
    } catch (const std::exception& e) {
        // A click must never take the program down; the failure is kept in the session log.
        if (MainLog) MainLog->WriteLine(QByteArray("notice link: ") + e.what());
    }
}

void TfrmSystemMsg::RouteChatLink(const QByteArray& tag, int textStyle) {
    if (textStyle != kNoticeJumpStyle) return;
    const TNoticeLink link = RouteNoticeLink(tag, ServerBase());
    switch (link.Kind) {
        case TNoticeLink::RunCommand:
            if (MainLog) MainLog->WriteLine("chat link not followed: " + NoticeLinkTagText(tag));
            break;
        case TNoticeLink::OpenInTab:
            OpenLinkInTab(link);
            break;
        case TNoticeLink::OpenOutside: {
            const QUrl url(GbkToQString(link.Url));
            // The scheme is compared as a whole, so a "file" address, like an invalid one, goes to
            // the log and not to OpenUrl.
            const QString scheme = url.scheme().toLower();
            if (url.isValid() && (scheme == "http" || scheme == "https") && OpenUrl)
                OpenUrl(url);
            else if (MainLog)
                MainLog->WriteLine("chat link not followed: " + NoticeLinkTagText(tag));
            break;
        }
    }
}

void TfrmSystemMsg::RzBorder1Click() {
    hide();
}

bool TfrmSystemMsg::eventFilter(QObject* watched, QEvent* event) {
    // The type is tested before the cast, since only a mouse event may be read as QMouseEvent.
    // Returning true ends the handling of the event; whatever does not match goes on to the base
    // class.
    if (watched == RzBorder1 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        RzBorder1Click();
        return true;
    }
    return TSingleWindow::eventFilter(watched, event);
}
