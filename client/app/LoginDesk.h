#pragma once

class IConsoleSink;
class QByteArray;

// What the login dialog needs of the desk: where the new session writes, whether an agent is already
// signed in, and the step that follows a successful login. The main window implements it.
class ILoginDesk {
public:
    virtual ~ILoginDesk() = default;
    virtual IConsoleSink* SessionConsole() = 0;
    virtual bool SignedIn() const = 0;
    virtual void LoginDone(const QByteArray& reply) = 0;
};
