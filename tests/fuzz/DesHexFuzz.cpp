// The DES hex cipher of stored passwords: any stored text deciphers without harm, and what is enciphered
// deciphers back. Input: the key on the first line, the text after it.
#include "console/base/Cipher.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = FuzzBytes(data, size);
    const qsizetype lineEnd = input.indexOf('\n');
    const QByteArray key = lineEnd < 0 ? QByteArray("fuzz-key") : input.left(lineEnd);
    const QByteArray text = lineEnd < 0 ? input : input.mid(lineEnd + 1);

    const TMemoryWatch watch;
    // A text with a byte that is no hex digit is refused with the cipher's own error.
    try {
        const QByteArray plain = DesDecryptHex(text, key);
        FUZZ_CHECK(plain.size() <= text.size() / 2, "deciphering never grows");
    } catch (const TCipherError&) {
    }
    QByteArray strict = "untouched";
    if (!DesDecryptHexStrict(text, key, strict))
        FUZZ_CHECK(strict == "untouched", "a refused text changes nothing");

    // The cipher refuses a text that ends in a zero byte (it could not tell it from padding).
    if (text.endsWith('\0')) return 0;
    const QByteArray hex = DesEncryptHex(text, key);
    FUZZ_CHECK(hex.size() == (text.size() / 8 + 1) * 16, "whole padded blocks in hex");
    FUZZ_CHECK(DesDecryptHex(hex, key) == text, "enciphered text deciphers back");
    QByteArray back;
    FUZZ_CHECK(DesDecryptHexStrict(hex, key, back) && back == text,
               "the strict form takes its own cipher text");
    FUZZ_CHECK(DesDecryptHexStrict(hex.toLower(), key, back) && back == text, "hex digits of either case");
    watch.Check(size, 32, "DES hex");
    return 0;
}
