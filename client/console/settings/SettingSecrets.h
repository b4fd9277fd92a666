#pragma once

#include "console/settings/StoredSecret.h"

#include <QByteArray>

class TIniFile;

// How the settings file keeps passwords: DES hex under the installation's cipher key.
enum class TClearTextRule {
    Never,
    // An earlier installation kept this password in the clear: a stored text that is not a whole,
    // well-padded cipher text under the key is taken as the password itself.
    NonHexIsClearText,
};

TStoredSecret ReadStoredSecret(const TIniFile& ini, const QByteArray& section, const QByteArray& key,
                               const QByteArray& cipherKey, TClearTextRule rule);

// Writes the secret back: a password set during this run, or one an earlier installation kept in the clear,
// enciphered when there is a key; anything else as it was read.
// Returns false when a password typed in could not be remembered for want of a cipher key.
bool WriteStoredSecret(TIniFile& ini, const QByteArray& section, const QByteArray& key,
                       const TStoredSecret& secret, const QByteArray& cipherKey);
