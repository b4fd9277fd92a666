#pragma once

#include <QByteArray>

// A password kept in the settings file as DES hex under the installation's cipher key. Stored keeps the
// text read from the file so that a value we could not decipher (or had no key for) is written back as it
// was, never replaced by garbage.
struct TStoredSecret {
    QByteArray Value;        // the password in the clear, for this run only
    QByteArray Stored;       // the text as read from the file
    bool Readable = true;    // Stored deciphered (or was empty)
    bool Edited = false;     // Value was set during this run
    bool ClearText = false;  // Stored is an earlier installation's password in the clear

    void Set(const QByteArray& value) { Value = value, Edited = true; }
};
