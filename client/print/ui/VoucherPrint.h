#pragma once

#include "print/VoucherForm.h"
#include "print/ui/PrintWindow.h"

#include <QByteArray>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

// The itinerary receipt window: fetches a booking's receipt data from the agency server, creates receipt
// numbers and prints one receipt per passenger. The work is done by TVoucherForm; the window shows its
// state and hands the agent's edits to it.
class TfrmVoucher : public TPrintWindow {
    Q_OBJECT
public:
    explicit TfrmVoucher(QWidget* parent = nullptr);
    ~TfrmVoucher() override;

    // The look-up by "PNR", "ID" or "TKT"; web pages call it with fromWeb set after showing the window.
    void GetData(const QByteArray& name, const QByteArray& value, bool fromWeb);

    TVoucherForm& Form() { return *form; }

    QListWidget* lbNames = nullptr;
    QLineEdit *ed_id = nullptr, *ed_no = nullptr, *ed_voucherno = nullptr, *ed_ver = nullptr,
              *ed_pnr = nullptr, *ed_tkt = nullptr, *ed_name = nullptr, *ed_card = nullptr, *ed_con = nullptr,
              *ed_insure = nullptr, *ed_issued = nullptr, *ed_iata = nullptr, *ed_date = nullptr;
    QComboBox *cmb_remark = nullptr, *cmbOffice = nullptr;
    QWidget* PanelFromTo = nullptr;
    QCheckBox *cbPrintLine = nullptr, *cbPrintConfirm = nullptr;
    QRadioButton *rdPNR = nullptr, *rdBPNR = nullptr;
    QPushButton *btnCreate = nullptr, *btnPrint = nullptr, *btClear = nullptr, *btClose = nullptr;
    QToolButton *btSetup = nullptr, *sbPrint = nullptr, *sbMaint = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

    void ShowState() override { FromForm(); }

private:
    // The step of a new showing (the rights, the offices, clearing the data) runs just after the window is
    // shown; this runs it now if it has not run yet.
    void RunPendingShowing();
    void Build();
    void Connect();
    // Runs one handler of the form between taking the agent's edits and showing the result; no failure
    // leaves the handler.
    void Run(const std::function<void()>& step);
    void ToForm();
    void FromForm();
    void MaintClick();
    QLineEdit* Edit(const QByteArray& name) const;

    std::unique_ptr<TVoucherForm> form;
    bool showingPending = false;
};

extern TfrmVoucher* frmVoucher;
