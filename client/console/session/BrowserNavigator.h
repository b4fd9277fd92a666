#pragma once

#include <QByteArray>

// What the session needs of an embedded browser: go to an address, and take a cookie into the browser's
// own cookie store. The browser host implements it; tests record the calls.
class IBrowserNavigator {
public:
    virtual ~IBrowserNavigator() = default;

    // url: GBK text (in practice ASCII, values percent-encoded).
    virtual void Navigate(const QByteArray& url) = 0;
    // Sets a session cookie for the origin of url (scheme, host and port of the agency server).
    virtual void SetCookie(const QByteArray& url, const QByteArray& name, const QByteArray& value) = 0;
};
