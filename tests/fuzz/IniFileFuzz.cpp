// The ini reader: any file reads without harm, and every value it reads, written to a new file and read
// again, comes back the same. Writing a key into a file that was read keeps all its other values.
#include "console/base/IniFile.h"
#include "fuzz/support/FuzzSupport.h"

#include <QFile>

namespace {

// Section names as the file writes them: "[" name "]" on a line.
QList<QByteArray> SectionNames(const QByteArray& content) {
    QList<QByteArray> names;
    for (const QByteArray& line : content.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('[') && trimmed.contains(']'))
            names.append(trimmed.mid(1, trimmed.indexOf(']') - 1).trimmed());
    }
    return names;
}

struct TValue {
    QByteArray Section, Key, Value;
};

QList<TValue> Values(const TIniFile& ini, const QList<QByteArray>& sections) {
    QList<TValue> values;
    for (const QByteArray& section : sections)
        for (const QByteArray& key : ini.ReadSection(section))
            values.append({section, key, ini.ReadString(section, key, "\x01missing")});
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray content = FuzzBytes(data, size);
    const QString readPath = FuzzClientFile("read.ini");
    const QString copyPath = FuzzClientFile("copy.ini");
    FuzzWriteFile(readPath, content);
    QFile::remove(copyPath);

    const TMemoryWatch watch;
    const QList<QByteArray> sections = SectionNames(content);
    QList<TValue> values;
    {
        const TIniFile ini(readPath);
        values = Values(ini, sections);
        for (const TValue& v : values) {
            FUZZ_CHECK(ini.ValueExists(v.Section, v.Key) && ini.SectionExists(v.Section),
                       "a listed key exists");
            FUZZ_CHECK(v.Value.size() <= TIniFile::kMaxValueLength, "values are bounded");
        }
    }

    // Copied value by value into a new file.
    {
        TIniFile copy(copyPath);
        for (const TValue& v : values) copy.WriteString(v.Section, v.Key, v.Value);
        copy.UpdateFile();
    }
    // A bare CR inside a line is part of the value read, but a value is written on one line: CR as a blank.
    const TIniFile copy(copyPath);
    for (const TValue& v : values)
        FUZZ_CHECK(copy.ReadString(v.Section, v.Key, "\x01missing") == QByteArray(v.Value).replace('\r', ' '),
                   "a copied value reads back");

    // One key written into the file that was read: everything else stays.
    {
        TIniFile ini(readPath);
        ini.WriteString("FUZZ", "ADDED", "value");
        ini.UpdateFile();
    }
    const TIniFile again(readPath);
    FUZZ_CHECK(again.ReadString("FUZZ", "ADDED", {}) == "value", "the written key reads back");
    for (const TValue& v : values)
        if (v.Section.compare("FUZZ", Qt::CaseInsensitive) != 0 ||
            v.Key.compare("ADDED", Qt::CaseInsensitive) != 0)
            FUZZ_CHECK(again.ReadString(v.Section, v.Key, "\x01missing") == v.Value, "other values stay");
    watch.Check(size, 64, "ini file");
    return 0;
}
