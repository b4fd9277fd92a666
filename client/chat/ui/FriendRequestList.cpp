/*
 * Shows the waiting requests as rows and passes the agent's answer to the owner. ShowRequests
 * rebuilds the list from scratch each time, while AnswerSelected removes nothing: an answered row
 * goes when ShowRequests is called again without that request.
 */
#include "chat/ui/FriendRequestList.h"

#include "chat/FriendRequests.h"
#include "chat/ShownText.h"
#include "console/base/Gbk.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kAskerRole = Qt::UserRole;

}  // namespace

TFriendRequestList::TFriendRequestList(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName("FriendRequestList");
    setWindowTitle(QString::fromUtf8("确认"));
    resize(360, 220);
    List = new QListWidget(this);
    List->setObjectName("List");
    List->setWordWrap(true);
    YesButton = new QPushButton(QString::fromUtf8("是(&Y)"), this);
    YesButton->setObjectName("YesButton");
    NoButton = new QPushButton(QString::fromUtf8("否(&N)"), this);
    NoButton->setObjectName("NoButton");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(YesButton);
    buttons->addWidget(NoButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List);
    layout->addLayout(buttons);
    connect(YesButton, &QPushButton::clicked, this, [this] { AnswerSelected(true); });
    connect(NoButton, &QPushButton::clicked, this, [this] { AnswerSelected(false); });
}

void TFriendRequestList::ShowRequests(const QList<TFriendRequest>& requests) {
    // Read before clear() deletes the rows, and kept as an id because row numbers shift: if B is
    // selected among A, B, C and A drops out, B stays selected as row 0.
    const QByteArray selected =
        List->currentItem() ? List->currentItem()->data(kAskerRole).toByteArray() : "";
    List->clear();
    for (const TFriendRequest& request : requests) {
        const QByteArray question = request.Asker + Utf8ToGbk("要添加您为好友，确认吗？");
        auto* row =
            new QListWidgetItem(GbkToQString(ShownText(question, kBoxTextBytes, kBoxTextLines)), List);
        // The answer needs the exact id, which cannot be read back from a row text shortened for
        // display.
        row->setData(kAskerRole, request.Asker);
        if (request.Asker == selected) List->setCurrentItem(row);
    }
    if (requests.isEmpty()) {
        hide();
        return;
    }
    if (!List->currentItem()) List->setCurrentRow(0);
    if (!isVisible()) show();
}

void TFriendRequestList::AnswerSelected(bool accept) {
    const QListWidgetItem* row = List->currentItem() ? List->currentItem() : List->item(0);
    // Answer gets a copy of the id and the row is not touched afterwards, so Answer may call
    // ShowRequests, which deletes it.
    if (row && Answer) Answer(row->data(kAskerRole).toByteArray(), accept);
}
