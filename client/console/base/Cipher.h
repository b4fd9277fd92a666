#pragma once

#include <QByteArray>

#include <stdexcept>

// MD5 of the bytes as 32 upper-case hexadecimal digits.
QByteArray MD5HexUpper(const QByteArray& text);

// Raised by the DES text cipher with the system's own messages.
class TCipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// DES-ECB over the first eight bytes of key (zero-filled when shorter), PKCS#5 padding.
QByteArray DesEncryptStr(const QByteArray& text, const QByteArray& key);
// Decrypts every whole block; the last byte n (1..length) says how many bytes to drop. A wrong key gives
// garbage, not an error.
QByteArray DesDecryptStr(const QByteArray& data, const QByteArray& key);
QByteArray DesEncryptHex(const QByteArray& text, const QByteArray& key);
QByteArray DesDecryptHex(const QByteArray& hex, const QByteArray& key);

// Strict form for stored secrets: the hex text must be whole blocks and the padding must check out.
// On failure returns false and leaves plain untouched.
bool DesDecryptHexStrict(const QByteArray& hex, const QByteArray& key, QByteArray& plain);
