#include "console/settings/SettingSecrets.h"

#include "console/base/Cipher.h"
#include "console/base/IniFile.h"

#include <algorithm>
#include <cctype>

namespace {

bool IsHexText(const QByteArray& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

TStoredSecret ReadStoredSecret(const TIniFile& ini, const QByteArray& section, const QByteArray& key,
                               const QByteArray& cipherKey, TClearTextRule rule) {
    TStoredSecret secret;
    secret.Stored = ini.ReadString(section, key, {});
    if (secret.Stored.isEmpty()) return secret;
    // Without a key, or when the text does not check out, the stored text is kept for writing back as it is.
    secret.Readable = !cipherKey.isEmpty() && DesDecryptHexStrict(secret.Stored, cipherKey, secret.Value);
    if (secret.Readable || rule != TClearTextRule::NonHexIsClearText) return secret;
    // Only a text of whole hexadecimal blocks may be a cipher text; with a key it must also decipher to
    // well-padded bytes. Anything else ("8001", "secret") is the earlier installation's clear text.
    const bool mayBeCipherText = IsHexText(secret.Stored) && secret.Stored.size() % 16 == 0;
    if (!mayBeCipherText || !cipherKey.isEmpty()) {
        secret.Value = secret.Stored;
        secret.Readable = true;
        secret.ClearText = true;
    }
    return secret;
}

bool WriteStoredSecret(TIniFile& ini, const QByteArray& section, const QByteArray& key,
                       const TStoredSecret& secret, const QByteArray& cipherKey) {
    QByteArray text = secret.Stored;
    bool remembered = true;
    if (secret.Edited && secret.Value.isEmpty()) {
        text.clear();
    } else if (secret.Edited && cipherKey.isEmpty()) {
        remembered = false;
    } else if ((secret.Edited || secret.ClearText) && !cipherKey.isEmpty()) {
        try {
            text = DesEncryptHex(secret.Value, cipherKey);
        } catch (const TCipherError&) {
            // A password ending in a zero byte cannot be enciphered; the old stored text stays.
        }
    }
    ini.WriteString(section, key, text);
    return remembered;
}
