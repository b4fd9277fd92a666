#pragma once

#include "console/ui/console/SignInCompanions.h"

#include <QByteArray>

class QWidget;
class TClientSession;
struct TPersonInfo;

// What the call-centre listeners need from the desk around them; the main window implements it.
class ICallerDesk {
public:
    virtual ~ICallerDesk() = default;
    // The desk's window: the listeners live no longer than it does.
    virtual QWidget* DeskWindow() = 0;
    // The agent's session, or null before the first sign-in.
    virtual TClientSession* Session() = 0;
    // Incoming-call notice with the customer's data when person is given. Main thread.
    virtual void ShowCallerNotice(const QByteArray& number, const TPersonInfo* person) = 0;
    // Loads the caller's customer page into the user tab and brings that tab forward a second later.
    virtual void OpenCallerPage(const QByteArray& number) = 0;
    // Where the desk's sign-in finds the listeners to start and stop.
    virtual TSignInCompanions& SignInCompanions() = 0;
};
