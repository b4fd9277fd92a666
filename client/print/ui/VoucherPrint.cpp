/*
 * Puts the itinerary receipt on screen and carries values between its widgets and TVoucherForm,
 * which does the work. Run is the path for a step of the form: ToForm copies edits in, the step
 * runs, FromForm shows the resulting state. The two copies meet in the property kShownText, where
 * FromForm records what it showed so that ToForm can tell an edit from an untouched value. The
 * contents are built late and the step of a new showing is queued, so GetData brings both up to
 * date before it looks anything up.
 */
#include "print/ui/VoucherPrint.h"

#include "console/base/ClientFolder.h"
#include "console/base/Gbk.h"
#include "console/base/Utf8Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

TfrmVoucher* frmVoucher = nullptr;

namespace {

// Holds the remark list: the constructor loads it into cmb_remark and MaintClick opens it for
// editing. Both resolve the bare name through ClientPath, so they reach the same file.
constexpr char kHistoryFile[] = "history.dat";

// The most characters an edit takes when nothing bounds it.
constexpr int kUnboundedLength = 32767;
// The bound on what the agent types into an edit, kept beside its current maximum length.
constexpr char kTypingLimit[] = "typingLimit";
// The text the window last showed in a widget: the agent changed it when it reads otherwise.
constexpr char kShownText[] = "shownText";

// A typingLimit of 0 means no bound of its own and becomes kUnboundedLength. The limit is stored
// as a property because ShowText may raise the maximum length above it and must find the original
// again.
QLineEdit* NewEdit(QWidget* parent, const char* name, int typingLimit = 0) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    const int limit = typingLimit > 0 ? typingLimit : kUnboundedLength;
    edit->setProperty(kTypingLimit, limit);
    edit->setMaxLength(limit);
    return edit;
}

// Shows a value of the form whole: the typing limit bounds what the agent types, not what the server sent,
// so a longer value widens the edit's maximum to its own length (and a shorter one restores the limit).
void ShowText(QLineEdit* edit, const QString& text) {
    const int limit = edit->property(kTypingLimit).toInt();
    // The maximum is set before the text, because setText cuts off what exceeds it. With a typing
    // limit of 10, a value of 13 characters gives max(10, 13) = 13 and stays whole; a following
    // one of 8 gives max(10, 8) = 10.
    edit->setMaxLength(std::max(limit > 0 ? limit : kUnboundedLength, static_cast<int>(text.size())));
    // Equal text is not set again, which keeps the cursor and the undo history of the edit.
    if (edit->text() != text) edit->setText(text);
    edit->setProperty(kShownText, text);
}

// True when the widget reads otherwise than the window last showed it, that is the agent changed it.
bool ChangedByAgent(const QObject* widget, const QString& text) {
    const QVariant shown = widget->property(kShownText);
    // A widget that has not been shown a value yet has no such property and counts as changed, so
    // its text is taken.
    return !shown.isValid() || shown.toString() != text;
}

// Typed letters come out in upper case, as the receipt wants them.
void UpperCase(QLineEdit* edit) {
    // textEdited comes from typing and not from setText, so the correction made here does not call
    // the handler again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text) return;
        // setText moves the cursor to the end. Without putting it back, a letter inserted in the
        // middle of a name would send the next one to the end.
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
}

QPushButton* NewButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(Text(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    // Enter in an edit looks a booking up; it must not press a button of the dialog.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// A QToolButton has no default-button role, so unlike NewButton this needs no setAutoDefault call
// to keep Enter from pressing it.
QToolButton* NewToolButton(QWidget* parent, const char* name, const char* caption, const char* hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(Text(caption));
    button->setToolTip(Text(hint));
    return button;
}

}  // namespace

TfrmVoucher::TfrmVoucher(QWidget* parent)
    : TPrintWindow("frmVoucher", "电子客票报销凭证", parent), form(std::make_unique<TVoucherForm>(Desk())) {
    setWindowFlag(Qt::WindowStaysOnTopHint);
    MakeContentsWhenShown([this] {
        // Build comes first: Connect, the remark list and FromForm all use the widgets it creates.
        Build();
        Connect();
        if (!form->LoadRemarks(ClientPath(kHistoryFile)))
            Log("itinerary receipt: the remark list " + QStringToGbk(ClientPath(kHistoryFile)) +
                " cannot be read; the list stays empty");
        cmb_remark->addItems([this] {
            QStringList items;
            for (const QByteArray& remark : form->Remarks) items << GbkToQString(remark);
            return items;
        }());
        // Filling an empty combo box makes its first item current. The text is cleared because
        // ToForm takes the remark at each step and would otherwise hand the form the first one of
        // the list unasked.
        cmb_remark->setCurrentText({});
        // Shows the form's starting values and records them as shown. Without this the first
        // ToForm would count the untouched edits as changed.
        FromForm();
    });
}

TfrmVoucher::~TfrmVoucher() = default;

// Creates the widgets, with the name list on the left and the fields, options and buttons stacked
// on the right. The object name of an edit that begins with "ed_" is also its key in the form's
// Fields: ToForm and FromForm find the edit by that prefix, so renaming it cuts its link to the
// form.
void TfrmVoucher::Build() {
    auto* layout = new QHBoxLayout(this);
    lbNames = new QListWidget(this);
    lbNames->setObjectName("lbNames");
    // Several rows can be selected for sbPrint, while NamesClick follows the current row alone.
    lbNames->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbNames->setMaximumWidth(160);
    layout->addWidget(lbNames);

    auto* right = new QVBoxLayout;
    layout->addLayout(right);
    auto* head = new QGridLayout;
    right->addLayout(head);
    ed_id = NewEdit(this, "ed_id");
    ed_no = NewEdit(this, "ed_no", 10);
    ed_voucherno = NewEdit(this, "ed_voucherno", 10);
    ed_ver = NewEdit(this, "ed_ver", 4);
    ed_pnr = NewEdit(this, "ed_pnr");
    ed_pnr->setToolTip(Text("直接输入PNR（如 NCEFZ）"));
    ed_tkt = NewEdit(this, "ed_tkt");
    ed_name = NewEdit(this, "ed_name", 20);
    ed_card = NewEdit(this, "ed_card", 20);
    UpperCase(ed_name);
    UpperCase(ed_card);
    ed_con = NewEdit(this, "ed_con");
    ed_insure = NewEdit(this, "ed_insure");
    ed_issued = NewEdit(this, "ed_issued");
    ed_iata = NewEdit(this, "ed_iata");
    ed_date = NewEdit(this, "ed_date");
    cmb_remark = new QComboBox(this);
    cmb_remark->setObjectName("cmb_remark");
    cmb_remark->setEditable(true);
    UpperCase(cmb_remark->lineEdit());
    cmbOffice = new QComboBox(this);
    cmbOffice->setObjectName("cmbOffice");
    cmbOffice->setEditable(true);

    const QList<QPair<const char*, QWidget*>> heads = {
        {"订单号", ed_id},         {"订座记录", ed_pnr},          {"电子客票号码", ed_tkt},
        {"待创建行程单号", ed_no}, {"印刷序号", ed_voucherno},    {"验证码", ed_ver},
        {"旅客姓名", ed_name},     {"有效身份证件号码", ed_card}, {"签注", cmb_remark},
        {"提示信息", ed_con},      {"保险费", ed_insure},         {"销售单位", cmbOffice},
        {"填开单位", ed_issued},   {"销售单位代号", ed_iata},     {"填开日期", ed_date},
    };
    // Three pairs of label and field to a grid row. Entry 7, ed_card, goes to row 7 / 3 = 2, with
    // its label in column (7 % 3) * 2 = 2 and the edit in column 3.
    for (int i = 0; i < heads.size(); ++i) {
        head->addWidget(new QLabel(Text(heads[i].first), this), i / 3, (i % 3) * 2);
        head->addWidget(heads[i].second, i / 3, (i % 3) * 2 + 1);
    }

    PanelFromTo = new QWidget(this);
    PanelFromTo->setObjectName("PanelFromTo");
    auto* panel = new QGridLayout(PanelFromTo);
    panel->setContentsMargins(0, 0, 0, 0);
    const char* const columns[] = {"c", "d", "a", "f", "s", "dt", "t", "l", "sd", "ed", "b"};
    // The typing limit of the column at the same index, where 0 means unbounded. This array,
    // columns and captions are indexed together by the loops below, so a new column needs an entry
    // in all three and a new count in the loops.
    const int columnLengths[] = {16, 3, 2, 10, 2, 10, 5, 10, 0, 0, 3};
    const char* const captions[] = {"地点",     "代码",     "承运人",  "航班号",
                                    "舱位",     "日期",     "时间",    "客票级别/客票类型",
                                    "生效日期", "截止日期", "免费行李"};
    for (int c = 0; c < 11; ++c) panel->addWidget(new QLabel(Text(captions[c]), PanelFromTo), 0, c);
    // Rows 1 to 4 have all 11 columns; row 5 stops after the place and its code, so it adds only
    // ed_5_c and ed_5_d. Row 2 with c = 3 gives the name "ed_2_f" and a limit of 10.
    for (int row = 1; row <= 5; ++row) {
        for (int c = 0; c < 11; ++c) {
            if (row == 5 && c > 1) break;
            const QByteArray name = "ed_" + QByteArray::number(row) + "_" + columns[c];
            panel->addWidget(NewEdit(PanelFromTo, name.constData(), columnLengths[c]), row, c);
        }
    }
    const QList<QPair<const char*, const char*>> fares = {{"ed_fare", "票价"},
                                                          {"ed_tax", "机场建设费"},
                                                          {"ed_yq", "燃油附加费"},
                                                          {"ed_other", "其它税费"},
                                                          {"ed_total", "合计"}};
    // The amounts share the grid of the rows above, in row 6: the label of entry i is in column i
    // * 2 and its edit beside it, so the last one, ed_total, takes columns 8 and 9. They have no
    // typing limit.
    for (int i = 0; i < fares.size(); ++i) {
        panel->addWidget(new QLabel(Text(fares[i].second), PanelFromTo), 6, i * 2);
        panel->addWidget(NewEdit(PanelFromTo, fares[i].first), 6, i * 2 + 1);
    }
    right->addWidget(PanelFromTo);

    auto* options = new QHBoxLayout;
    right->addLayout(options);
    cbPrintLine = new QCheckBox(Text("打印全部内容"), this);
    cbPrintLine->setObjectName("cbPrintLine");
    cbPrintConfirm = new QCheckBox(Text("创建成功打印确认"), this);
    cbPrintConfirm->setObjectName("cbPrintConfirm");
    options->addWidget(cbPrintLine);
    options->addWidget(cbPrintConfirm);
    // The kind of booking code stays on a hidden panel: look-ups use the small code.
    auto* codePanel = new QWidget(this);
    codePanel->setObjectName("PanelCode");
    auto* codeLayout = new QHBoxLayout(codePanel);
    // Checked from the start and out of the agent's reach, so ToForm gives the form SmallCode as
    // true unless code switches the buttons.
    rdPNR = new QRadioButton(Text("小编码"), codePanel);
    rdPNR->setObjectName("rdPNR");
    rdPNR->setChecked(true);
    rdBPNR = new QRadioButton(Text("大编码"), codePanel);
    rdBPNR->setObjectName("rdBPNR");
    codeLayout->addWidget(rdPNR);
    codeLayout->addWidget(rdBPNR);
    codePanel->hide();
    options->addWidget(codePanel);
    options->addStretch();

    auto* buttons = new QHBoxLayout;
    right->addLayout(buttons);
    btnCreate = NewButton(this, "btnCreate", "创建");
    btnPrint = NewButton(this, "btnPrint", "打印");
    btClear = NewButton(this, "btClear", "清除");
    btClose = NewButton(this, "btClose", "退出");
    btSetup = NewToolButton(this, "btSetup", "设置", "参数设置...");
    sbPrint = NewToolButton(this, "sbPrint", "连续打印", "连续打印选中的客人名单");
    sbMaint = NewToolButton(this, "sbMaint", "签注", "维护签注信息...");
    for (QWidget* b :
         std::initializer_list<QWidget*>{btnCreate, btnPrint, sbPrint, btClear, btSetup, sbMaint, btClose})
        buttons->addWidget(b);
}

QLineEdit* TfrmVoucher::Edit(const QByteArray& name) const {
    return findChild<QLineEdit*>(QString::fromLatin1(name));
}

// Ties user actions to steps of the form. Apart from currentRowChanged, the signals used here are
// not sent by setters such as setText, setChecked or setCurrentIndex, so FromForm can write the
// widgets without starting another step; for the list it blocks the signals.
void TfrmVoucher::Connect() {
    // The key is captured as a pointer, which stays valid because the calls below pass string
    // literals. The edit's text is read when Enter is pressed, not when the connection is made.
    const auto lookUp = [this](QLineEdit* edit, const char* key) {
        connect(edit, &QLineEdit::returnPressed, this,
                [this, edit, key] { GetData(key, QStringToGbk(edit->text()), false); });
    };
    lookUp(ed_pnr, "PNR");
    lookUp(ed_id, "ID");
    lookUp(ed_tkt, "TKT");
    connect(lbNames, &QListWidget::currentRowChanged, this,
            [this](int row) { Run([this, row] { form->NamesClick(row); }); });
    // The verification code is the last four characters of ed_voucherno: 1234567890 gives 7890,
    // and a shorter text is taken whole. Setting it here leaves kShownText alone, so the next
    // ToForm sees the difference and passes the new code to the form.
    for (QLineEdit* edit : {ed_voucherno, ed_no})
        connect(edit, &QLineEdit::textEdited, this,
                [this] { ed_ver->setText(ed_voucherno->text().right(4)); });
    connect(cmbOffice, &QComboBox::activated, this,
            [this](int index) { Run([this, index] { form->OfficeChange(index); }); });
    connect(cbPrintLine, &QCheckBox::clicked, this,
            [this](bool checked) { Run([this, checked] { form->SetPrintLine(checked); }); });
    connect(btnCreate, &QPushButton::clicked, this, [this] { Run([this] { form->CreateClick(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { Run([this] { form->PrintClick(); }); });
    connect(sbPrint, &QToolButton::clicked, this, [this] {
        Run([this] {
            // The rows are gathered from top to bottom, so the form gets them in list order
            // whatever order they were selected in.
            QList<int> rows;
            for (int row = 0; row < lbNames->count(); ++row)
                if (lbNames->item(row)->isSelected()) rows.append(row);
            form->BatchPrintClick(rows);
        });
    });
    connect(btClear, &QPushButton::clicked, this, [this] { Run([this] { form->ClearData(); }); });
    connect(btClose, &QPushButton::clicked, this, &QWidget::close);
    connect(btSetup, &QToolButton::clicked, this, [this] {
        // OpenSettings may be unset; the button then does nothing.
        if (OpenSettings) OpenSettings();
    });
    connect(sbMaint, &QToolButton::clicked, this, &TfrmVoucher::MaintClick);
}

void TfrmVoucher::showEvent(QShowEvent* event) {
    TPrintWindow::showEvent(event);
    // Restoring a minimised window is no new showing.
    if (event->spontaneous()) return;
    // The showing step may put up the print-line reminder. A modal box opened inside the show event runs
    // its event loop before the window is on screen, and the window then comes up at the platform's first
    // size with its columns squeezed: the step runs once the window is shown.
    showingPending = true;
    // The flag, not the queued call, decides whether the step is still due: GetData may have run
    // it before this call arrives.
    QMetaObject::invokeMethod(this, &TfrmVoucher::RunPendingShowing, Qt::QueuedConnection);
}

void TfrmVoucher::RunPendingShowing() {
    if (!showingPending) return;
    // Cleared before the step runs. A message box inside FormShow runs its own event loop, and a
    // call arriving there must not start the step a second time.
    showingPending = false;
    // Closed again before the step came: the next showing runs it.
    if (!isVisible()) return;
    Run([this] { form->FormShow(); });
}

void TfrmVoucher::GetData(const QByteArray& name, const QByteArray& value, bool fromWeb) {
    // The widget pointers are null until the contents are made, and Run reads the widgets at once.
    MakeContents();
    // A look-up asked for right after showing the window comes after the showing's rights and clearing.
    RunPendingShowing();
    // Capturing by reference is enough, since Run calls the step before it returns.
    Run([&] { form->GetData(name, value, fromWeb); });
}

void TfrmVoucher::Run(const std::function<void()>& step) {
    try {
        ToForm();
        step();
    } catch (const std::exception& failure) {
        // A std::exception ends here, because Qt does not support exceptions passing out of a slot
        // into its event loop.
        Log(QByteArray("itinerary receipt: ") + failure.what());
    }
    // Reached after a failure too, so the window shows whatever state the step had left in the
    // form when it stopped.
    FromForm();
}

void TfrmVoucher::ToForm() {
    // Only what the agent changed is taken back: the form keeps every other value as the server sent it,
    // byte for byte.
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        // findChildren also returns the line edits inside the two combo boxes. The prefix test
        // leaves them out; their text is taken through the boxes below.
        const QByteArray name = edit->objectName().toLatin1();
        if (name.startsWith("ed_") && ChangedByAgent(edit, edit->text()))
            form->Fields[name] = QStringToGbk(edit->text());
    }
    // The remark goes one way: it is copied at each step, changed or not, and FromForm does not
    // write it back.
    form->Fields["cmb_remark"] = QStringToGbk(cmb_remark->currentText());
    if (ChangedByAgent(cmbOffice, cmbOffice->currentText()))
        form->Fields["cmbOffice"] = QStringToGbk(cmbOffice->currentText());
    form->PrintConfirm = cbPrintConfirm->isChecked();
    form->SmallCode = rdPNR->isChecked();
}

void TfrmVoucher::FromForm() {
    // currentRowChanged is also sent when code moves the row. Unblocked, clear and setCurrentRow
    // below would start NamesClick steps in the middle of showing the result of another.
    const QSignalBlocker blockNames(lbNames), blockOffice(cmbOffice);
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        const QByteArray name = edit->objectName().toLatin1();
        if (name.startsWith("ed_")) ShowText(edit, GbkToQString(form->Fields.value(name)));
    }
    // The offices are refilled only when their number or a name at some position differs. The
    // sizes are compared first, so the loop runs only over lists of equal length.
    if (cmbOffice->count() != form->Offices.size() || [this] {
            for (int i = 0; i < form->Offices.size(); ++i)
                if (cmbOffice->itemText(i) != GbkToQString(form->Offices[i].Name)) return true;
            return false;
        }()) {
        cmbOffice->clear();
        for (const TVoucherOffice& office : form->Offices) cmbOffice->addItem(GbkToQString(office.Name));
    }
    // The index comes before the text, because setCurrentIndex writes the item's name into the
    // edit. The form's own text then replaces it and may be one that is not in the list.
    cmbOffice->setCurrentIndex(form->OfficeIndex);
    cmbOffice->setCurrentText(GbkToQString(form->Fields.value("cmbOffice")));
    // Read back from the box, so that ToForm compares with exactly what it displays.
    cmbOffice->setProperty(kShownText, cmbOffice->currentText());

    QStringList names;
    for (const QByteArray& name : form->RowNames) names << GbkToQString(name);
    QStringList shown;
    for (int row = 0; row < lbNames->count(); ++row) shown << lbNames->item(row)->text();
    // Refilling the list drops the agent's selection, which sbPrint needs, so it is done only when
    // the names differ.
    if (shown != names) {
        lbNames->clear();
        lbNames->addItems(names);
    }
    // setCurrentRow changes the selection as well, so it is called only for a real move. A
    // negative CurrentRow leaves the list where it is.
    if (form->CurrentRow >= 0 && lbNames->currentRow() != form->CurrentRow)
        lbNames->setCurrentRow(form->CurrentRow);

    ed_pnr->setEnabled(form->LookupEnabled);
    ed_id->setEnabled(form->LookupEnabled);
    PanelFromTo->setEnabled(form->PanelEnabled);
    btnCreate->setEnabled(form->CreateEnabled);
    btnPrint->setEnabled(form->PrintEnabled);
    sbPrint->setEnabled(form->BatchEnabled);
    const QSignalBlocker blockLine(cbPrintLine);
    cbPrintLine->setChecked(form->PrintLine);
    // ToForm read this box before the step, so it changes here only if the step changed
    // PrintConfirm.
    cbPrintConfirm->setChecked(form->PrintConfirm);
}

void TfrmVoucher::MaintClick() {
    const QString path = ClientPath(kHistoryFile);
    // WriteOnly empties an existing file, so it is used only when there is none. The new file is
    // closed at the end of this block, before an editor opens it.
    if (!QFile::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) Log("itinerary receipt: cannot create " + QStringToGbk(path));
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        Log("itinerary receipt: no editor opened " + QStringToGbk(path));
}
