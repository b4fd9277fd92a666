#pragma once

#include "console/session/RelayKind.h"
#include "print/PrintDesk.h"
#include "print/VoucherReplies.h"

#include <QByteArray>
#include <QList>
#include <QMap>

#include <cstdint>

// The itinerary receipt form without widgets: its fields, the agent's rights and offices, the passengers of
// the looked-up booking, and the steps of the window (rights, look-up, choosing a passenger or an office,
// creating a receipt number, printing, batch printing) with their server requests through the session's
// relay (kinds 201 to 204). The window shows this state and hands the agent's edits back into Fields.
class TVoucherForm {
public:
    explicit TVoucherForm(IPrintDesk& desk);

    // The edits, combo boxes' texts and the date, by component name ("ed_name", "cmbOffice", ...).
    QMap<QByteArray, QByteArray> Fields;
    // Sets a field; a new ed_voucherno or ed_no gives ed_ver the last four characters of ed_voucherno.
    void SetField(const QByteArray& name, const QByteArray& value);
    QByteArray Field(const QByteArray& name) const { return Fields.value(name); }

    QByteArray UserType;
    bool LookupEnabled = false;  // ed_pnr and ed_id
    bool PanelEnabled = false;   // the flight rows and fares (PriceModify)
    bool CreateEnabled = false;
    bool PrintEnabled = false;
    bool BatchEnabled = false;
    bool PrintLine = false;     // cbPrintLine
    bool PrintConfirm = false;  // cbPrintConfirm
    bool SmallCode = true;      // rdPNR (else rdBPNR)
    bool FromWeb = false;

    QList<TVoucherOffice> Offices;
    int OfficeIndex = -1;  // chosen item of cmbOffice
    QList<QByteArray> Remarks;

    // The per-passenger lists by tag name ("Names", "Cards", ...), one element per passenger.
    QMap<QByteArray, QList<QByteArray>> Lists;
    // The rows of lbNames: the name and the passenger it stands for.
    QList<QByteArray> RowNames;
    QList<int> RowPassengers;
    int CurrentRow = -1;

    // The remark list from a file, one a line; false when it cannot be read (the list is then empty).
    bool LoadRemarks(const QString& path);

    // Handlers of the window.
    void FormShow();
    void GetData(const QByteArray& name, const QByteArray& value, bool fromWeb);
    void ClearData();
    void SetPrintLine(bool checked);
    void NamesClick(int row);
    void OfficeChange(int index);
    void CreateClick();
    // True when the receipt was printed and reported.
    bool PrintClick();
    // Batch printing of the given lbNames rows, after the agent's confirmation.
    void BatchPrintClick(const QList<int>& selectedRows);

    bool VoucherCreate(const QByteArray& ticket, const QByteArray& number, const QByteArray& pnr,
                       const QByteArray& orderId, const QByteArray& name, QByteArray& message);
    // Prints the shown passenger's receipt and then reports it; a failed job is aborted and reported to the
    // agent, and then nothing is reported to the server. True when printed.
    bool VoucherPrintCurrent();
    void VoucherPrintOK();
    // One batch step for an lbNames row; false when printing failed and the batch must stop.
    bool VoucherPrintPage(int row);

    // The names of the edits of the flight and fare panel.
    static const QList<QByteArray>& PanelEdits();
    static const QList<QByteArray>& ListTags();

private:
    // Sends through the session's relay; false (with a message) when no session exists.
    bool Relay(const QByteArray& command, RelayKind::TRelayKind kind, QByteArray& reply);
    QByteArray ListElement(const QByteArray& tag, int passenger) const;
    bool HasElement(const QByteArray& tag, int passenger) const;
    void LoadPassenger(int passenger);

    IPrintDesk& desk;
    bool jobFailed = false;  // the last print job failed
};
