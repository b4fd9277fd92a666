#pragma once

#include <functional>

// The companions of a signed-in desk that later parts of the program bring. Each hook is checked before it
// is called; an unset hook means the companion does not exist in this build and its step is skipped.
struct TSignInCompanions {
    // Creates the messaging client in ChatConn and binds its events.
    std::function<void()> CreateMessaging;
    // Messaging on or off (actMsgExecute).
    std::function<void()> ToggleMessaging;
    // Logs ChatConn out when it exists.
    std::function<void()> LogoutMessaging;
    // Creates the payment-gateway client in PNRWinConn.
    std::function<void()> CreatePaymentClient;
    // Creates and starts IdHTTPServer and IdUDPServer; false when any of it failed (what started stays),
    // with the port it could not take in failedPort (0 when no port was to blame).
    std::function<bool(int& failedPort)> StartCallerIdListeners;
    // Stops and frees the listeners that exist.
    std::function<void()> StopCallerIdListeners;
    // The caller-ID box on a line; false when the adapter reports failure.
    std::function<bool(int line)> OpenCallerIdBox;
    std::function<void(int line)> CloseCallerIdBox;
};
