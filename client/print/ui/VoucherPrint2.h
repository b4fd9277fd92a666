#pragma once

#include "print/Voucher2Form.h"
#include "print/ui/PrintWindow.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QWebEngineView;
class TPdfJobFile;

// The A4 itinerary window: kind, ticket or booking and language above an embedded browser showing the
// itinerary as our style sheet renders it, printed through the browser. The browser runs no script, reads
// no files and reaches no address: it shows only the rendered page.
class TfrmVoucher2 : public TPrintWindow {
    Q_OBJECT
public:
    explicit TfrmVoucher2(QWidget* parent = nullptr);
    ~TfrmVoucher2() override;

    void Button1Click();
    void Button2Click();
    TVoucher2Form& Form() { return *form; }

    QComboBox *edVoucherType = nullptr, *edLanguage = nullptr, *edVoucherTemplate = nullptr;
    QLineEdit* edParam2 = nullptr;
    QLabel* lbParam2 = nullptr;  // names what edParam2 takes: a ticket number or a booking code
    QPushButton *Button1 = nullptr, *Button2 = nullptr;
    QWebEngineView* wbVoucherA4 = nullptr;

signals:
    // The browser finished showing a preview.
    void Shown(bool ok);
    // A print job ended.
    void Printed(bool ok);

private:
    // printerName: the printer of a job that went to one.
    void PrintEnded(bool ok, const QString& printerName);

    std::unique_ptr<TVoucher2Form> form;
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<TPdfJobFile> pdfJob;
};

extern TfrmVoucher2* frmVoucher2;
