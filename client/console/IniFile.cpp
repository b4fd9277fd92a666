/*
 * Loads an INI file into ordered sections of entries, answers look-ups from memory and writes the
 * whole set back on request. The constructor parses the file once; after that the disk is written
 * only by UpdateFile, so changes are lost without that call. Each line keeps its raw text beside
 * the parsed key and value, which carries comments, blank lines and order through a save. Names
 * are compared without regard to case, and the first match wins.
 */
#include "IniFile.h"

#include "TextUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// A missing file is a valid empty start. One that exists but cannot be opened is marked, so that
// UpdateFile does not replace contents that were never read.
TIniFile::TIniFile(const QString& path) : path(path) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        Parse(file.readAll());
    else
        unreadable = QFileInfo::exists(path);
}

void TIniFile::Parse(const QByteArray& data) {
    Section* current = nullptr;
    for (QByteArray line : data.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
            sections.append(Section{trimmed.mid(1, trimmed.size() - 2).trimmed(), line, {}});
            // The append may move the stored sections, so the pointer is taken anew after each
            // one.
            current = &sections.last();
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        Entry entry{{}, {}, line};
        // "a = b=c" gives key "a" and value "b=c". Comments, lines without "=" and lines that
        // begin with it keep an empty key and live on only as raw text. Lines before the first
        // section go to the preamble, where look-ups do not reach them.
        if (eq > 0 && !trimmed.startsWith(';') && !trimmed.startsWith('#')) {
            entry.Key = line.left(eq).trimmed();
            entry.Value = line.mid(eq + 1).trimmed();
        }
        if (current)
            current->Entries.append(entry);
        else
            preamble.append(line);
    }
    // split() yields one empty piece after a final newline; it is not a line of the file.
    if (!sections.isEmpty() && !sections.last().Entries.isEmpty() &&
        sections.last().Entries.last().Key.isEmpty() && sections.last().Entries.last().RawLine.isEmpty())
        sections.last().Entries.removeLast();
    else if (sections.isEmpty() && !preamble.isEmpty() && preamble.last().isEmpty())
        preamble.removeLast();
}

const TIniFile::Section* TIniFile::FindSection(const QByteArray& name) const {
    for (const auto& s : sections)
        if (s.Name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

// Only the first section of that name is searched. Entries with an empty key are skipped, so
// asking for an empty key finds nothing.
const TIniFile::Entry* TIniFile::FindEntry(const QByteArray& section, const QByteArray& key) const {
    const Section* s = FindSection(section);
    if (!s) return nullptr;
    for (const auto& e : s->Entries)
        if (!e.Key.isEmpty() && e.Key.compare(key, Qt::CaseInsensitive) == 0) return &e;
    return nullptr;
}

bool TIniFile::SectionExists(const QByteArray& section) const {
    return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(const QByteArray& section, const QByteArray& key) const {
    return FindEntry(section, key) != nullptr;
}

QByteArray TIniFile::ReadString(const QByteArray& section, const QByteArray& key,
                                const QByteArray& defaultValue) const {
    const Entry* e = FindEntry(section, key);
    if (!e) return defaultValue;
    // The cut applies to the returned text only; the stored value and the file keep the full
    // length.
    return e->Value.left(kMaxValueLength);
}

int TIniFile::ReadInteger(const QByteArray& section, const QByteArray& key, int defaultValue) const {
    const Entry* e = FindEntry(section, key);
    int value = 0;
    if (!e || !ParseInteger(e->Value, value)) return defaultValue;
    return value;
}

bool TIniFile::ReadBool(const QByteArray& section, const QByteArray& key, bool defaultValue) const {
    // Any number but 0 counts as true; a missing or unparsable value gives the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QList<QByteArray> TIniFile::ReadSection(const QByteArray& section) const {
    QList<QByteArray> keys;
    if (const Section* s = FindSection(section))
        for (const auto& e : s->Entries)
            if (!e.Key.isEmpty()) keys.append(e.Key);
    return keys;
}

void TIniFile::WriteString(const QByteArray& section, const QByteArray& key, const QByteArray& value) {
    // Line breaks would start a new line of the file and could forge keys: keep values on one line.
    QByteArray clean = value;
    clean.replace('\r', ' ').replace('\n', ' ');
    // The cast is sound because this method is not const; it lets reading and writing share one
    // look-up.
    if (auto* e = const_cast<Entry*>(FindEntry(section, key))) {
        // An equal value leaves the raw line alone and sets no flag, so UpdateFile has nothing new
        // to save.
        if (e->Value == clean) return;
        e->Value = clean;
        // The key keeps its stored spelling, but spaces around "=" go: "Port = 1" set to 2 becomes
        // "Port=2".
        e->RawLine = e->Key + "=" + clean;
        modified = true;
        return;
    }
    auto* s = const_cast<Section*>(FindSection(section));
    if (!s) {
        sections.append(Section{section, "[" + section + "]", {}});
        s = &sections.last();
    }
    // New keys go behind the last key of the section, before trailing blank lines.
    qsizetype at = s->Entries.size();
    while (at > 0 && s->Entries[at - 1].Key.isEmpty() && s->Entries[at - 1].RawLine.trimmed().isEmpty()) --at;
    // With two keys and one trailing blank line the index steps back from 3 to 2, and the blank
    // line stays last. A comment line stops the walk.
    s->Entries.insert(at, Entry{key, clean, key + "=" + clean});
    modified = true;
}

void TIniFile::WriteInteger(const QByteArray& section, const QByteArray& key, int value) {
    WriteString(section, key, QByteArray::number(value));
}

void TIniFile::WriteBool(const QByteArray& section, const QByteArray& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

// Removes the first section of that name along with the comments in it. The return directly after
// the removal means the loop does not go on over the shifted list.
void TIniFile::EraseSection(const QByteArray& section) {
    for (qsizetype i = 0; i < sections.size(); ++i) {
        if (sections[i].Name.compare(section, Qt::CaseInsensitive) == 0) {
            sections.removeAt(i);
            modified = true;
            return;
        }
    }
}

void TIniFile::UpdateFile() {
    // With no changes an existing file is left alone, but a missing one is created.
    if (!modified && QFileInfo::exists(path)) return;
    const QByteArray error = "Unable to write to " + QFile::encodeName(path);
    if (unreadable) throw TIniWriteError(error.toStdString());
    QByteArray out;
    // Each line is written with CR LF, whatever line end it was read with.
    for (const auto& line : preamble) out += line + "\r\n";
    for (const auto& s : sections) {
        out += s.Header + "\r\n";
        for (const auto& e : s.Entries) out += e.RawLine + "\r\n";
    }
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failure leaves the
    // old file whole. The modified flag then stays set, and a later call tries again.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw TIniWriteError(error.toStdString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(out) != out.size() || !file.commit()) throw TIniWriteError(error.toStdString());
    modified = false;
}
