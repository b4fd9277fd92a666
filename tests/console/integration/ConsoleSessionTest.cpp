/*
 * Plays whole working sessions in which later commands build on the results of earlier ones, so
 * their order matters. A booking is searched, sold, sealed, retrieved, changed, priced and
 * cancelled, and the record locator from the seal reply ties the steps together. A second run
 * pages through availability and follows the lock. The checks look at both sides: the requests
 * that went out and the session state read back from the replies.
 */
#include "console/integration/InterpreterFixture.h"

#include "console/base/Regex.h"

namespace {

// The record locator of a booking-created reply ("... <code> -EOT SUCCESSFUL"), or empty.
QByteArray CreatedCode(const QByteArray& shown) {
    QByteArray code;
    // The code is the word right before the marker, so HX9Y2 -EOT SUCCESSFUL gives HX9Y2. Without
    // a match the result stays empty, which the caller tests before using it.
    RegexGroup(R"re((\w{5,6}) -EOT SUCCESSFUL)re", shown, 1, code);
    return code;
}

}  // namespace

// The agent's day at the console against the testbed's reservation system, with nothing scripted: every
// command goes through ExecCommand and every reply is the system's own.
class ConsoleSession : public InterpreterFixture {
protected:
    // The command texts the server got, with their paths.
    static QList<QByteArray> Sent(const QList<TTestbedRequest>& requests) {
        // Cuts the common start of the target and puts the decoded command after it, as in "av
        // AV:H/PEKSHA/17JUN". The size of kIndex counts its terminating zero, hence the minus one.
        QList<QByteArray> sent;
        for (const TTestbedRequest& request : requests)
            sent.append(request.Target.mid(sizeof(kIndex) - 1) + " " + request.FormValue("cmd"));
        return sent;
    }
};

TEST_F(ConsoleSession, SearchSellNameSealRetrieveChangePriceAndCancel) {
    QList<TTestbedRequest> requests = Run("AVH/PEKSHA/17JUN");
    EXPECT_EQ(Sent(requests), QList<QByteArray>{"av AV:H/PEKSHA/17JUN"});
    ASSERT_TRUE(session->AvResult) << console.Text().toStdString();
    EXPECT_EQ(session->AvResult->Items.value(0).Flight, "CA1501");

    // SD1Y2 needs the availability found above: it sells two seats in class Y from its first line,
    // which turns up below as SS:CA1501/Y/17JUN/PEKSHA/NN2. Nothing is sent until the seal.
    for (const char* command : {"SD1Y2", "NM:1ZHANG/SAN1LI/SI", "CT:13912345678", "TK:TL/1200/16JUN/PEK123"})
        EXPECT_TRUE(Run(command).isEmpty()) << command;
    ASSERT_TRUE(session->WorkingPnr->IsComplete()) << console.Text().toStdString();

    requests = Run("@");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].Target, Target("ss"));
    EXPECT_TRUE(
        requests[0].FormValue("cmd").startsWith("NM:1ZHANG/SAN 1LI/SI \rSS:CA1501/Y/17JUN/PEKSHA/NN2/"));
    EXPECT_TRUE(requests[0].FormValue("cmd").endsWith("\rCT:13912345678\rTK:TL/1200/16JUN/PEK123\r@"));
    const QByteArray code = CreatedCode(console.Text());
    // Stops the test here, as the remaining steps all work on this booking.
    ASSERT_FALSE(code.isEmpty()) << console.Text().toStdString();
    EXPECT_EQ(session->WorkingPnr->Count(), 0) << "the booking is on the server";

    requests = Run("RT " + code);
    EXPECT_EQ(Sent(requests), QList<QByteArray>{"rt RTN/" + code});
    // Used up to the later retrievals, so it relies on the session refilling this same list and
    // not putting another object in WorkingPnr.
    TSDList& pnr = *session->WorkingPnr;
    ASSERT_GT(pnr.RetrievedCount, 0) << console.Text().toStdString();
    EXPECT_EQ(pnr.NameList, (QList<QByteArray>{"ZHANG/SAN", "LI/SI"}));
    EXPECT_EQ(pnr.ContactList, QList<QByteArray>{"13912345678"});

    // The contact goes and a remark comes; the change is sent with the booking's record locator.
    const int contact = pnr.FindLine("^13912345678$") + 1;
    ASSERT_GT(contact, 0);
    Run("XE" + QByteArray::number(contact));
    Run("RMK:CALL BEFORE");
    requests = Run("@");
    EXPECT_EQ(Sent(requests), QList<QByteArray>{"updatepnr RT:" + code + "\r\nXE" +
                                                QByteArray::number(contact) + "\r\nRMK:CALL BEFORE\r\r\n@"});
    EXPECT_EQ(pnr.Count(), 0) << console.Text().toStdString();

    // Retrieved anew so that the checks read the server's booking and not the local edits.
    Run("RT " + code);
    EXPECT_TRUE(pnr.ContactList.isEmpty());
    EXPECT_GE(pnr.FindLine("^RMK:?\\s*CALL BEFORE$"), 0) << console.Text().toStdString();

    requests = Run("PAT:A");
    EXPECT_EQ(Sent(requests), QList<QByteArray>{"pat RT:" + code + "\r\nPAT:A"});
    EXPECT_TRUE(console.Text().contains("1240")) << console.Text().toStdString();

    requests = Run("XEPNR");
    EXPECT_EQ(Sent(requests), QList<QByteArray>{"xepnr RT:" + code + "\r\nXEPNR@"});
    EXPECT_EQ(session->PnrCode, "");
    // RT normally stores the code it is given, so the empty locator below shows that the failed
    // retrieval took it back.
    Run("RT " + code);
    EXPECT_TRUE(console.Text().contains("NO PNR")) << console.Text().toStdString();
    EXPECT_EQ(session->PnrCode, "") << "the relay forgets a record locator the system does not know";
}

TEST_F(ConsoleSession, AvailabilityPagesLockAndHelp) {
    Run("AVH/PEKSHA/17JUN");
    ASSERT_TRUE(session->AvResult);
    const int firstPage = session->AvResult->Items.size();
    QList<TTestbedRequest> requests = Run("PN");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].FormValue("pg"), "2");
    EXPECT_NE(session->AvResult->Items.value(0).Flight, "CA1501") << console.Text().toStdString();
    // Returning must restore the first page's item count and first flight, not just the page
    // number.
    Run("PB");
    EXPECT_EQ(session->AvResult->Items.size(), firstPage);
    EXPECT_EQ(session->AvResult->Items.value(0).Flight, "CA1501");

    int notices = 0;
    session->UpdateLockStatus = [&] { ++notices; };
    Run("LOCK");
    ASSERT_EQ(session->PidLock, 1) << console.Text().toStdString();
    // While locked, HELP goes to the lock path with the lock's id; after UNLOCK the same word asks
    // for the help text.
    requests = Run("HELP");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].Target, Target("lock"));
    EXPECT_EQ(requests[0].FormValue("pid"), QByteArray::number(session->PidLockId));
    Run("UNLOCK");
    EXPECT_EQ(session->PidLock, 0);
    // The total over LOCK, HELP and UNLOCK together, so it is not one notice per command.
    EXPECT_EQ(notices, 4);

    requests = Run("HELP");
    EXPECT_EQ(Sent(requests), QList<QByteArray>{"help HELP:"});
    EXPECT_GT(console.Text().size(), 10);
}
