#pragma once

#include <QByteArray>

#include <functional>
#include <memory>

class TLog;
class TRegex;
class TSDList;
struct TAVRESULT;

// The console commands that build or change the working PNR without asking the server: segments from the
// last availability display (SD) or sold directly (SS:), names (NM, UNM), identity numbers (SSR FOID),
// contacts (CT), service information (OSI), infants (XN), deletions (XEP, XEG, XE) and changes of retrieved
// lines ("3 text", "1/1 name"). Each handler takes the whole command text as typed, works on the session's
// state it was given and reports through the two output callbacks. No error leaves a handler: it is shown
// as a system message and written to the log (which may be null).
class TLocalPnrCommands {
public:
    TLocalPnrCommands(TSDList& pnr, const std::unique_ptr<TAVRESULT>& avResult,
                      const QByteArray& lastCustomerList, TLog* log);

    // The PNR's display text, to be shown unwrapped in the reply style with the prompt after it.
    std::function<void(const QByteArray& displayText)> ShowPnr;
    // A highlighted system message.
    std::function<void(const QByteArray& message)> ShowMessage;

    void CmdSD(const QByteArray& command);
    void CmdXE(const QByteArray& command);  // XEP, XEG and XE
    void CmdLineChange(const QByteArray& command);
    void CmdNM(const QByteArray& command);
    void CmdUNM(const QByteArray& command);
    void CmdSsrFoid(const QByteArray& command);
    void CmdCT(const QByteArray& command);
    void CmdOSI(const QByteArray& command);
    void CmdXN(const QByteArray& command);
    void CmdSS(const QByteArray& command);

private:
    template <typename Body>
    void Guarded(Body&& body);
    void ShowThePnr();
    void Message(const QByteArray& text);
    bool IsRetrieved() const;
    // A passenger number of the booking: 1 to PassengerCount.
    bool PassengerNumber(const QByteArray& text, int& number) const;
    // OSI and XN: the element for the passenger named by "/P<n>", else for passenger 1.
    void SetPassengerElement(const QByteArray& command, const TRegex& pattern, const TRegex& forPassenger,
                             const QByteArray& code, const QByteArray& head, const QByteArray& firstTail);
    // Deletes or marks retrieved line n for deletion; part is the number as typed.
    void DeleteLine(int n, const QByteArray& part);
    // The n-th name of the last customer list, stripped of link mark-up.
    QByteArray CustomerValue(const char* tag, int n) const;

    TSDList& pnr;
    const std::unique_ptr<TAVRESULT>& avResult;
    const QByteArray& lastCustomerList;
    TLog* log;
};
