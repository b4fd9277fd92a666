// The settings file, keys and hotkeys: whatever "QKClient.ini" and "keymap.ini" hold, reading and saving
// them gives a file that reads and saves to the same bytes again, and every hotkey's caption reads back as
// its key.
#include "console/settings/GlobalSetting.h"
#include "console/settings/KeyMapRows.h"
#include "fuzz/support/FuzzSupport.h"

#include <QFile>

namespace {

void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the run's folder is writable");
    file.write(content);
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    // Stored passwords are deciphered and enciphered again.
    qputenv("QKCLIENT_CIPHER_KEY", "fuzz-key");
    return 0;
}

// Input: the settings file; the same bytes also serve as the hotkey file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray content = FuzzBytes(data, size);
    const QString settings = FuzzClientFile("QKClient.ini");
    const QString keys = FuzzClientFile("keymap.ini");
    WriteFile(settings, content);
    WriteFile(keys, content);

    const TMemoryWatch watch;
    LoadSettings("QKClient.ini");
    SaveSettings("QKClient.ini");
    const QByteArray first = ReadFile(settings);
    LoadSettings("QKClient.ini");
    SaveSettings("QKClient.ini");
    FUZZ_CHECK(ReadFile(settings) == first, "saved settings read and save to the same file");

    LoadKeyMap("keymap.ini");
    for (const KEYMAPING& entry : KeyMap) {
        KEYMAPING read;
        FUZZ_CHECK(ParseKeyCaption(entry.Caption, read), "a hotkey's caption reads back");
        FUZZ_CHECK(read.Ctrl == entry.Ctrl && read.Shift == entry.Shift &&
                       (entry.Code <= 0 || read.Code == entry.Code),
                   "a hotkey's caption reads back as its key");
    }
    SaveKeyMap("keymap.ini");
    const QByteArray firstKeys = ReadFile(keys);
    LoadKeyMap("keymap.ini");
    SaveKeyMap("keymap.ini");
    FUZZ_CHECK(ReadFile(keys) == firstKeys, "saved hotkeys read and save to the same file");
    watch.Check(size, 256, "settings", 8 * 1024 * 1024);
    return 0;
}
