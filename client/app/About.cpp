/*
 * Builds the about box in code: a black panel with a picture frame, a read-only text box and a
 * confirm button. The constructor creates the widgets and writes the product lines, then
 * FormCreate adds a last line with the client version and the build date. BuildDateText turns the
 * compiler's date into the form shown there.
 */
#include "app/About.h"

#include "console/base/Utf8Text.h"
#include "console/settings/ClientVersion.h"

#include <QDate>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

TfrmAbout* frmAbout = nullptr;

namespace {

// Installation values: the product and contact lines of the agency that ships the client.
constexpr const char* kProductLines[] = {
    "Tarnwick 机票销售客户端",
    "产品信息：（由安装方填写）",
    "联系电话：（由安装方填写）",
    "网址：（由安装方填写）",
};

// "yyyy-mm-dd" of a compiler date text such as "Mar  5 2026"; empty when it is not one.
QString BuildDateText(const char* compilerDate) {
    static const QStringList months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The compiler pads a one-digit day with a second space, which simplified() folds: "Mar  5
    // 2026" gives three parts, month 2 + 1 = 3, and the result "2026-03-05".
    const QStringList parts = QString::fromLatin1(compilerDate).simplified().split(' ');
    if (parts.size() != 3) return {};
    // An unknown month gives -1 + 1 = 0, which makes the date invalid and the text empty.
    const QDate date(parts[2].toInt(), months.indexOf(parts[0]) + 1, parts[1].toInt());
    return date.isValid() ? date.toString("yyyy-MM-dd") : QString();
}

}  // namespace

TfrmAbout::TfrmAbout(QWidget* parent) : TSingleWindow("frmAbout", "关于", parent) {
    // CustomizeWindowHint drops the default title bar controls, leaving a title without a close
    // button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* panel = new QWidget(this);
    panel->setObjectName("Panel1");
    // Without this a plain child widget does not paint the black Window colour set below.
    panel->setAutoFillBackground(true);
    QPalette black = panel->palette();
    black.setColor(QPalette::Window, Qt::black);
    panel->setPalette(black);

    // The product picture is an installation value; the frame keeps its place.
    Image1 = new QLabel(panel);
    Image1->setObjectName("Image1");
    Image1->setFixedSize(100, 100);

    Memo1 = new QPlainTextEdit(panel);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    QPalette memo = Memo1->palette();
    memo.setColor(QPalette::Base, Qt::black);
    memo.setColor(QPalette::Text, Qt::yellow);
    Memo1->setPalette(memo);
    for (const char* line : kProductLines) Memo1->appendPlainText(Text(line));

    Button1 = new QPushButton(Text("确定"), panel);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TfrmAbout::Button1Click);

    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(Image1, 0, Qt::AlignHCenter);
    panelLayout->addWidget(Memo1);
    panelLayout->addWidget(Button1, 0, Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    resize(420, 320);
    // Runs last because it appends to Memo1, after the product lines.
    FormCreate();
}

void TfrmAbout::FormCreate() {
    // __DATE__ is fixed when this source is compiled, so a build that does not recompile it keeps
    // the older date.
    Memo1->appendPlainText(Text(" 当前版本:") + QString::fromLatin1(kClientVersion) + Text(" 编译日期:") +
                           BuildDateText(__DATE__));
}

void TfrmAbout::Button1Click() {
    accept();
}
