/*
 * Previews an itinerary in an embedded browser and prints the page to a PDF file or a printer.
 * Button1Click passes the choices to TVoucher2Form and loads the HTML it makes. Button2Click only
 * starts a job: printer or pdfJob stays set while the browser works, and the browser's finishing
 * signal leads to PrintEnded, which settles the job, reports it and emits Printed.
 */
#include "print/ui/VoucherPrint2.h"

#include "console/base/ClientFolder.h"
#include "console/base/Gbk.h"
#include "console/base/Utf8Text.h"
#include "console/settings/GlobalSetting.h"
#include "print/PdfJobFile.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

TfrmVoucher2* frmVoucher2 = nullptr;

namespace {

// Used for both the PDF and the printer, so the two share a printable area of 210 - 30 = 180 by
// 297 - 30 = 267 mm.
const QMarginsF kMargins(15, 15, 15, 15);  // millimetres around the A4 page

// The itinerary page is shown from memory; any request it makes (images, style sheets, frames, links) is
// refused.
class TRefuseRequests : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString scheme = info.requestUrl().scheme();
        // "data" must pass because setContent loads the page as a data: URL, and "about" covers
        // blank pages.
        if (scheme != "data" && scheme != "about") info.block(true);
    }
};

// The box is editable, so setCurrentText shows the form's value even when it is not among the
// items.
QComboBox* Combo(QWidget* parent, const char* name, const QStringList& items, const QString& text) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(true);
    combo->addItems(items);
    combo->setCurrentText(text);
    return combo;
}

}  // namespace

TfrmVoucher2::TfrmVoucher2(QWidget* parent)
    : TPrintWindow("frmVoucher2", "A4行程单", parent), form(std::make_unique<TVoucher2Form>(Desk())) {
    // The preview browser and its profile too wait until the window is first shown.
    MakeContentsWhenShown([this] {
        auto* bar = new QWidget(this);
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(4, 4, 4, 4);
        edVoucherType =
            Combo(bar, "edVoucherType", {Text("行程单电子客票"), Text("行程单普通"), Text("行程单PNR")},
                  form->VoucherType);
        edParam2 = new QLineEdit(bar);
        edParam2->setObjectName("edParam2");
        lbParam2 = new QLabel(Text("票号/记录编号(&N)"), bar);
        lbParam2->setObjectName("lbParam2");
        // Makes the &N in the label work: Alt+N moves the focus to edParam2.
        lbParam2->setBuddy(edParam2);
        edLanguage = Combo(bar, "edLanguage", {Text("中文"), Text("英文"), Text("繁体")}, form->Language);
        edVoucherTemplate =
            Combo(bar, "edVoucherTemplate", {Text("标准"), Text("国航"), Text("东航")}, form->Template);
        Button1 = new QPushButton(Text("预览"), bar);
        Button1->setObjectName("Button1");
        Button2 = new QPushButton(Text("打印"), bar);
        Button2->setObjectName("Button2");
        for (QWidget* w : std::initializer_list<QWidget*>{edVoucherType, lbParam2, edParam2, edLanguage,
                                                          edVoucherTemplate, Button1, Button2})
            row->addWidget(w);
        row->addStretch();

        auto* profile = new QWebEngineProfile(this);  // off the record: nothing kept on disk
        // The profile does not take ownership of the interceptor by this call; passing it as
        // parent ties their lifetimes together.
        profile->setUrlRequestInterceptor(new TRefuseRequests(profile));
        wbVoucherA4 = new QWebEngineView(this);
        wbVoucherA4->setObjectName("wbVoucherA4");
        // The view is the page's parent, which lets the destructor remove the page by deleting the
        // view.
        auto* page = new QWebEnginePage(profile, wbVoucherA4);
        QWebEngineSettings* settings = page->settings();
        settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        wbVoucherA4->setPage(page);

        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(bar);
        column->addWidget(wbVoucherA4, 1);
        resize(900, 700);

        connect(Button1, &QPushButton::clicked, this, &TfrmVoucher2::Button1Click);
        connect(Button2, &QPushButton::clicked, this, &TfrmVoucher2::Button2Click);
        connect(wbVoucherA4, &QWebEngineView::loadFinished, this, &TfrmVoucher2::Shown);
        // The path from the browser is the temporary one, so it is ignored; PrintEnded takes the
        // final path from pdfJob.
        connect(page, &QWebEnginePage::pdfPrintingFinished, this,
                [this](const QString&, bool ok) { PrintEnded(ok, {}); });
        connect(wbVoucherA4, &QWebEngineView::printFinished, this, [this](bool ok) {
            // The name is read before the printer is released, and the printer is released before
            // PrintEnded, so that a new job can start from whatever Printed triggers.
            const QString printerName = printer ? printer->printerName() : QString();
            printer.reset();
            PrintEnded(ok, printerName);
        });
    });
}

TfrmVoucher2::~TfrmVoucher2() {
    // Left to QObject, the children would go in the order they were added, the profile before the
    // view.
    delete wbVoucherA4;  // its page goes before the profile it was made with
}

void TfrmVoucher2::Button1Click() {
    MakeContents();
    form->VoucherType = edVoucherType->currentText();
    form->Param2 = edParam2->text();
    form->Language = edLanguage->currentText();
    form->Template = edVoucherTemplate->currentText();
    try {
        // When the form declines or throws, the browser is left alone and the earlier page stays
        // in view.
        if (!form->Preview()) return;
    } catch (const std::exception& failure) {
        Log(QByteArray("A4 itinerary: ") + failure.what());
        return;
    }
    // The page travels inside the URL in percent-encoded form, and Qt limits that to 2 MB.
    wbVoucherA4->setContent(form->Html, "text/html;charset=UTF-8");
}

void TfrmVoucher2::Button2Click() {
    MakeContents();
    // This also covers the time the print dialog is open, since printer is set before it. A
    // refused click emits no Printed.
    if (printer || pdfJob) return;  // a job is still being made
    QString pdf = GbkToQString(Setting.PRINT_PDF_FILE);
    if (!pdf.isEmpty()) {
        // A relative setting such as out/a4.pdf is taken from the client folder, not from the
        // working directory.
        if (QDir::isRelativePath(pdf)) pdf = ClientPath(pdf);
        pdfJob = std::make_unique<TPdfJobFile>(pdf);
        if (!pdfJob->Open()) {
            Log("A4 itinerary: " + QStringToGbk(pdfJob->Error()));
            // Released first, so the queued PrintEnded finds no job to commit and goes straight to
            // the failure report.
            pdfJob.reset();
            // Told as a job that ended, after the click, like every other outcome.
            QMetaObject::invokeMethod(
                this, [this] { PrintEnded(false, {}); }, Qt::QueuedConnection);
            return;
        }
        const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, kMargins,
                             QPageLayout::Millimeter);
        // Returns before the file is written; pdfJob must live until pdfPrintingFinished.
        wbVoucherA4->page()->printToPdf(pdfJob->TemporaryPath(), a4);
        return;
    }
    printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageMargins(kMargins, QPageLayout::Millimeter);
    QPrintDialog dialog(printer.get(), this);
    if (dialog.exec() != QDialog::Accepted) {
        // Cancelling frees the way for the next click and ends without Printed or a message.
        printer.reset();
        return;
    }
    // Also returns early, and the browser goes on using the printer until printFinished, which is
    // why it is a member and not a local.
    wbVoucherA4->print(printer.get());
}

// Ends both kinds of job. For a PDF printerName comes in empty and the destination is the job's
// path; for a printer pdfJob is null and the name is used as given.
void TfrmVoucher2::PrintEnded(bool ok, const QString& printerName) {
    QString destination = printerName;
    if (pdfJob) {
        // The job's file gets its name only when the browser wrote it whole.
        if (ok && !pdfJob->Commit()) {
            Log("A4 itinerary: " + QStringToGbk(pdfJob->Error()));
            ok = false;
        }
        // The path is copied before the job is destroyed, and the job is gone before any report,
        // so Button2Click accepts a new one.
        destination = pdfJob->Path();
        pdfJob.reset();
    }
    if (ok) ShowPrintedTo(destination);
    // Tested again rather than as an else of the browser's result, because a failed Commit has
    // turned ok to false above.
    if (!ok) {
        Log("A4 itinerary print failed");
        Message(Utf8ToGbk("打印失败：打印任务未能完成"), Utf8ToGbk("提示"));
    }
    // Comes last, so listeners get the final result, with Commit counted in, once no job is held.
    emit Printed(ok);
}
