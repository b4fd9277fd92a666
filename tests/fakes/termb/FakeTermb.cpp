// A stand-in for the identity-card reader library. It answers as a reader on any port with a card on it,
// fills each text buffer up to the size it is given, and writes the holder's photo "zp.bmp" into the
// running program's folder, as the real library does.
//
// The environment chooses what the reader does at each call:
//   FAKE_TERMB_CARD  "full" (default), "no-port" (the port does not open), "no-card" (nothing to read),
//                    "incomplete" (the last field is not read), "no-photo" (no photo file is written)
//   FAKE_TERMB_NAME  the holder's name (GBK bytes) instead of the default one
//   FAKE_TERMB_PHOTO_FOLDER  where the photo goes instead of the program's folder
//   FAKE_TERMB_LOG   a file each call is appended to as one line: the entry and its number argument

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string Mode() {
    const char* mode = std::getenv("FAKE_TERMB_CARD");
    return mode && *mode ? mode : "full";
}

void Record(const char* entry, int argument) {
    const char* log = std::getenv("FAKE_TERMB_LOG");
    if (!log || !*log) return;
    if (FILE* file = std::fopen(log, "a")) {
        std::fprintf(file, "%s %d\n", entry, argument);
        std::fclose(file);
    }
}

// Copies the text into the buffer up to its size; a text as long as the buffer has no terminating NUL.
int Fill(const char* entry, char* buffer, int size, const char* text) {
    Record(entry, size);
    if (!buffer || size <= 0) return 0;
    std::memset(buffer, 0, static_cast<size_t>(size));
    const size_t length = std::strlen(text);
    std::memcpy(buffer, text, length < static_cast<size_t>(size) ? length : static_cast<size_t>(size));
    return 1;
}

std::string PhotoFolder() {
    const char* chosen = std::getenv("FAKE_TERMB_PHOTO_FOLDER");
    if (chosen && *chosen) return chosen;
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    std::string folder(path, static_cast<size_t>(length));
    const size_t slash = folder.rfind('/');
    return slash == std::string::npos ? "." : folder.substr(0, slash);
}

void Put16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void Put32(std::string& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

// A 102 x 126 photo (the card's size), 24 bits a pixel: a light background with a dark head and shoulders.
void WritePhoto() {
    const int width = 102, height = 126;
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const uint32_t imageBytes = static_cast<uint32_t>(rowBytes * height);
    std::string bmp = "BM";
    Put32(bmp, 54 + imageBytes);
    Put32(bmp, 0);
    Put32(bmp, 54);
    Put32(bmp, 40);
    Put32(bmp, width);
    Put32(bmp, height);
    Put16(bmp, 1);
    Put16(bmp, 24);
    Put32(bmp, 0);
    Put32(bmp, imageBytes);
    Put32(bmp, 2835);
    Put32(bmp, 2835);
    Put32(bmp, 0);
    Put32(bmp, 0);
    for (int row = 0; row < height; ++row) {
        const int y = height - 1 - row;  // rows are stored bottom-up
        for (int x = 0; x < width; ++x) {
            const int dx = x - width / 2, dy = y - 45;
            const bool head = dx * dx * 4 + dy * dy * 3 < 900 * 3;
            const bool shoulders = y > 90 && dx * dx < (y - 70) * (y - 70);
            const bool dark = head || shoulders;
            bmp += static_cast<char>(dark ? 0x40 : 0xF0);  // blue
            bmp += static_cast<char>(dark ? 0x40 : 0xE8);  // green
            bmp += static_cast<char>(dark ? 0x50 : 0xE0);  // red
        }
        bmp.append(static_cast<size_t>(rowBytes - width * 3), '\0');
    }
    const std::string file = PhotoFolder() + "/zp.bmp";
    if (FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(bmp.data(), 1, bmp.size(), out);
        std::fclose(out);
    }
}

}  // namespace

FAKE_EXPORT int InitComm(int port) {
    Record("InitComm", port);
    return Mode() == "no-port" ? 0 : 1;
}

FAKE_EXPORT int Authenticate() {
    Record("Authenticate", 0);
    return Mode() == "no-card" ? 0 : 1;
}

FAKE_EXPORT int Read_Content(int active) {
    Record("Read_Content", active);
    if (Mode() == "no-card") return 0;
    if (Mode() != "no-photo") WritePhoto();
    return 1;
}

FAKE_EXPORT int GetPeopleName(char* buffer, int size) {
    const char* name = std::getenv("FAKE_TERMB_NAME");
    return Fill("GetPeopleName", buffer, size, name && *name ? name : "\xD5\xC5\xC8\xFD");  // 张三
}

FAKE_EXPORT int GetPeopleSex(char* buffer, int size) {
    return Fill("GetPeopleSex", buffer, size, "\xC4\xD0");  // 男
}

FAKE_EXPORT int GetPeopleNation(char* buffer, int size) {
    return Fill("GetPeopleNation", buffer, size, "\xBA\xBA");  // 汉
}

FAKE_EXPORT int GetPeopleBirthday(char* buffer, int size) {
    return Fill("GetPeopleBirthday", buffer, size, "19800101");
}

FAKE_EXPORT int GetPeopleAddress(char* buffer, int size) {
    // 北京市东城区景山前街4号
    return Fill("GetPeopleAddress", buffer, size,
                "\xB1\xB1\xBE\xA9\xCA\xD0\xB6\xAB\xB3\xC7\xC7\xF8\xBE\xB0\xC9\xBD\xC7\xB0\xBD\xD6"
                "4\xBA\xC5");
}

FAKE_EXPORT int GetPeopleIDCode(char* buffer, int size) {
    return Fill("GetPeopleIDCode", buffer, size, "11010119800101001X");
}

FAKE_EXPORT int GetDepartment(char* buffer, int size) {
    // 北京市公安局东城分局
    return Fill("GetDepartment", buffer, size,
                "\xB1\xB1\xBE\xA9\xCA\xD0\xB9\xAB\xB0\xB2\xBE\xD6\xB6\xAB\xB3\xC7\xB7\xD6\xBE\xD6");
}

FAKE_EXPORT int GetStartDate(char* buffer, int size) {
    return Fill("GetStartDate", buffer, size, "20100101");
}

FAKE_EXPORT int GetEndDate(char* buffer, int size) {
    if (Mode() == "incomplete") {
        Record("GetEndDate", size);
        if (buffer && size > 0) std::memset(buffer, 0, static_cast<size_t>(size));
        return 0;
    }
    return Fill("GetEndDate", buffer, size, "20300101");
}

FAKE_EXPORT int CloseComm() {
    Record("CloseComm", 0);
    return 1;
}
