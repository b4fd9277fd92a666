#pragma once

#include <string>
#include <utility>
#include <vector>

// Byte-string helpers of the testbed. Request values are raw bytes (GBK or UTF-8, as the client sent them).
using TPairs = std::vector<std::pair<std::string, std::string>>;

// JSON strings must be UTF-8: each byte becomes the character of the same number (0-255), so every byte
// survives the log and ASCII stays readable.
std::string BytesToJsonText(const std::string& bytes);
std::string JsonTextToBytes(const std::string& text);

// The pieces between the separators, empty ones included: "a//b" gives "a", "", "b".
std::vector<std::string> Split(const std::string& text, char separator);

// "%XX" and "+" decoding of one form or query value.
std::string UrlDecode(const std::string& text);
// "a=1&b=2" into its decoded pairs, in order.
TPairs ParseQuery(const std::string& text);
// First value of a name, or empty.
std::string PairValue(const TPairs& pairs, const std::string& name);

std::string Utf8ToGbk(const std::string& utf8);
std::string Md5HexLower(const std::string& bytes);
std::string RandomHex(int length);
// The whole file as bytes; found tells whether it could be opened.
std::string ReadFile(const std::string& path, bool& found);

// Compresses for the Content-Encoding values "deflate" (zlib stream) and "gzip"; other values leave it.
std::string Compress(const std::string& bytes, const std::string& encoding);
