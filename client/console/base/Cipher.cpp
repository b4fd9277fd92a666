/*
 * Computes MD5 digests and encrypts or decrypts with DES in ECB mode, on raw bytes or hex text,
 * through OpenSSL's EVP calls. Encryption pads the text to whole blocks before DesEcb; decryption
 * runs DesEcb first and then removes the padding. DesDecryptStr is lenient about length and
 * padding, while DesDecryptHexStrict refuses malformed input and returns false where the others
 * throw TCipherError.
 */
#include "console/base/Cipher.h"

#include "console/base/TextUtil.h"

#include <openssl/evp.h>
#include <openssl/md5.h>

#include <memory>

QByteArray MD5HexUpper(const QByteArray& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.constData(), static_cast<size_t>(text.size()), digest, &length, EVP_md5(), nullptr);
    return QByteArray(reinterpret_cast<const char*>(digest), length).toHex().toUpper();
}

namespace {

// Single DES is three-key DES-EDE with K|K|K: the same blocks, without the legacy provider.
QByteArray DesEcb(const QByteArray& blocks, const QByteArray& key, bool encrypt) {
    QByteArray k = key.left(8);
    // The key becomes exactly 8 bytes: a longer one is cut, a 5-byte one gets three zero bytes.
    k.append(QByteArray(8 - k.size(), '\0'));
    const QByteArray tripleKey = k + k + k;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_des_ede3_ecb(), nullptr,
                                  reinterpret_cast<const unsigned char*>(tripleKey.constData()), nullptr,
                                  encrypt ? 1 : 0) != 1)
        throw TCipherError("Error: cipher not available");
    // The callers do the padding themselves; left on, OpenSSL would add a block when encrypting
    // and check and strip one when decrypting.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    QByteArray out(blocks.size() + 8, '\0');
    int written = 0;
    int finalWritten = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                         reinterpret_cast<const unsigned char*>(blocks.constData()),
                         static_cast<int>(blocks.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written,
                           &finalWritten) != 1)
        throw TCipherError("Error: cipher failed");
    out.truncate(written + finalWritten);
    return out;
}

QByteArray HexToBytes(const QByteArray& hex) {
    QByteArray bytes;
    bytes.reserve(hex.size() / 2);
    // Digits are taken in pairs, "4A" giving 4 * 16 + 10 = 74; an odd last digit is ignored.
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const int high = HexDigitValue(hex[i]);
        const int low = HexDigitValue(hex[i + 1]);
        if (high < 0 || low < 0) throw TCipherError("Error: not a Hex String");
        bytes.append(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

}  // namespace

QByteArray DesEncryptStr(const QByteArray& text, const QByteArray& key) {
    if (!text.isEmpty() && text.back() == '\0') throw TCipherError("Error: the last char is NULL char.");
    // Always 1 to 8: a 5-byte text gets three bytes of value 3, an 8-byte text a whole block of
    // eights, so the last byte tells how many to remove.
    const int pad = 8 - static_cast<int>(text.size() % 8);
    return DesEcb(text + QByteArray(pad, static_cast<char>(pad)), key, true);
}

QByteArray DesDecryptStr(const QByteArray& data, const QByteArray& key) {
    // Bytes after the last whole block are dropped: of 20 bytes, 16 are decrypted.
    QByteArray plain = DesEcb(data.left(data.size() / 8 * 8), key, false);
    if (!plain.isEmpty()) {
        const int n = static_cast<unsigned char>(plain.back());
        // Only the last byte is consulted; a count of 0 or beyond the length leaves the text as it
        // is.
        if (n >= 1 && n <= plain.size()) plain.chop(n);
    }
    return plain;
}

QByteArray DesEncryptHex(const QByteArray& text, const QByteArray& key) {
    return DesEncryptStr(text, key).toHex().toUpper();
}

QByteArray DesDecryptHex(const QByteArray& hex, const QByteArray& key) {
    return DesDecryptStr(HexToBytes(hex), key);
}

bool DesDecryptHexStrict(const QByteArray& hex, const QByteArray& key, QByteArray& plain) {
    // 16 hex digits make one 8-byte block, so raw holds at least one block and back() below is
    // valid.
    if (hex.isEmpty() || hex.size() % 16 != 0) return false;
    try {
        QByteArray raw = DesEcb(HexToBytes(hex), key, false);
        const int n = static_cast<unsigned char>(raw.back());
        if (n < 1 || n > 8) return false;
        for (qsizetype i = raw.size() - n; i < raw.size(); ++i)
            if (static_cast<unsigned char>(raw[i]) != n) return false;
        raw.chop(n);
        // Assigned only after every check has passed, so the caller's plain is unchanged when the
        // result is false.
        plain = raw;
        return true;
    } catch (const TCipherError&) {
        return false;
    }
}
