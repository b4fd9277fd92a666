/*
 * Reads an ini file once into a preamble and a list of sections, answers look-ups from memory and
 * writes the lines out again on request. The Write methods and EraseSection change only memory and
 * set modified; nothing reaches the disk until UpdateFile joins the lines and hands them to
 * WriteWhole. Look-ups go through FindSection and FindEntry, where the first match wins, so later
 * duplicates stay in the file but are not read.
 */
#include "console/base/IniFile.h"

#include "console/base/TextUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kTemporarySuffix[] = ".tmp-";

// One write may take only part of the data, so the loop goes on from done. An interrupted call is
// repeated; a result of 0 counts as failure, or the loop might never end.
bool WriteAll(int fd, const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// A rename changes the folder, not the file, so the folder needs its own fsync to keep the new
// name through a power cut. Failure is ignored: the new file is already in place.
void SyncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

// Written to a temporary copy beside the file and renamed over it, so a reader sees the old file or the
// new one, never a part. A copy left by a save that was killed is removed by the next save.
bool TIniFile::WriteWhole(const QString& path, const QByteArray& content) {
    const QFileInfo info(path);
    QDir folder = info.absoluteDir();
    const QString prefix = info.fileName() + kTemporarySuffix;
    // The six wildcards match the six characters mkostemp puts in place of XXXXXX. Hidden is
    // needed for a file whose name starts with a dot.
    for (const QString& stale :
         folder.entryList({prefix + "??????"}, QDir::Files | QDir::Hidden | QDir::System))
        folder.remove(stale);

    // The copy must lie in the same folder, because rename cannot cross file systems. mkostemp
    // writes the final name into this buffer, which rename and unlink then use.
    QByteArray temporary = QFile::encodeName(folder.filePath(prefix)) + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // The content must be on the disk before the rename, or a crash could leave the new name on a
    // partial file. The result of close counts too, as some file systems report a write error only
    // there.
    const bool written = ::fchmod(fd, 0600) == 0 && WriteAll(fd, content) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    SyncFolder(QFile::encodeName(folder.absolutePath()));
    return true;
}

// A missing file gives an empty, writable object. One that exists but does not open sets
// unreadable, which makes a later write throw.
TIniFile::TIniFile(const QString& path) : path(path) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        Parse(file.readAll());
    else
        unreadable = QFileInfo::exists(path);
}

// "[NAME]", also followed by a remark: "[QKCLIENT] ; main".
bool TIniFile::SectionHeader(const QByteArray& trimmed, QByteArray& name) {
    if (!trimmed.startsWith('[')) return false;
    const qsizetype close = trimmed.indexOf(']');
    if (close < 0) return false;
    const QByteArray rest = trimmed.mid(close + 1).trimmed();
    if (!rest.isEmpty() && !rest.startsWith(';') && !rest.startsWith('#')) return false;
    // In "[QKCLIENT] ; main" the bracket closes at index 9, so 8 bytes from index 1 are the name.
    // "[a]=1" fails the test above and is read as key "[a]".
    name = trimmed.mid(1, close - 1).trimmed();
    return true;
}

void TIniFile::Parse(const QByteArray& data) {
    Section* current = nullptr;
    for (QByteArray line : data.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        const QByteArray trimmed = line.trimmed();
        QByteArray name;
        if (SectionHeader(trimmed, name)) {
            // Appending may move the sections in memory, so current is taken again after each
            // append.
            sections.append(Section{name, line, {}});
            current = &sections.last();
            continue;
        }
        // Only the first '=' divides: "A=b=c" gives key A and value "b=c". A line that starts with
        // '=' has no key and is kept as raw text.
        const qsizetype eq = line.indexOf('=');
        Entry entry{{}, {}, line};
        if (eq > 0 && !trimmed.startsWith(';') && !trimmed.startsWith('#')) {
            entry.Key = line.left(eq).trimmed();
            entry.Value = line.mid(eq + 1).trimmed();
        }
        // A key above the first section is kept for writing back but cannot be looked up.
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

const TIniFile::Entry* TIniFile::FindEntry(const QByteArray& section, const QByteArray& key) const {
    const Section* s = FindSection(section);
    if (!s) return nullptr;
    // An empty key marks a comment or blank line, so looking for an empty key finds nothing.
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
    return e->Value.left(kMaxValueLength);
}

// A missing key and a value that ParseInteger rejects both give the default.
int TIniFile::ReadInteger(const QByteArray& section, const QByteArray& key, int defaultValue) const {
    const Entry* e = FindEntry(section, key);
    int value = 0;
    if (!e || !ParseInteger(e->Value, value)) return defaultValue;
    return value;
}

bool TIniFile::ReadBool(const QByteArray& section, const QByteArray& key, bool defaultValue) const {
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
    // Each break becomes one space, so CR LF leaves two.
    clean.replace('\r', ' ').replace('\n', ' ');
    if (auto* e = const_cast<Entry*>(FindEntry(section, key))) {
        // Writing back what was read keeps the line, also a value longer than reading takes.
        if (e->Value == clean ||
            (e->Value.size() > kMaxValueLength && e->Value.left(kMaxValueLength) == clean))
            return;
        // UpdateFile writes RawLine only, so it must change together with Value. The key keeps the
        // file's spelling, but spaces around '=' go: "Size = 3" set to 4 becomes "Size=4".
        e->Value = clean;
        e->RawLine = e->Key + "=" + clean;
        modified = true;
        return;
    }
    auto* s = const_cast<Section*>(FindSection(section));
    if (!s) {
        // The pointer is taken after the append, which may move the list.
        sections.append(Section{section, "[" + section + "]", {}});
        s = &sections.last();
    }
    // New keys go behind the last key of the section, before trailing blank lines.
    qsizetype at = s->Entries.size();
    while (at > 0 && s->Entries[at - 1].Key.isEmpty() && s->Entries[at - 1].RawLine.trimmed().isEmpty()) --at;
    // With entries a, b, blank, blank, at has gone from 4 to 2, so the key lands behind b. A
    // comment line is not blank and stops the walk.
    s->Entries.insert(at, Entry{key, clean, key + "=" + clean});
    modified = true;
}

// A stored number that reads as the value written ("0x50" for 80) is kept as it is written in the file.
void TIniFile::WriteInteger(const QByteArray& section, const QByteArray& key, int value) {
    int stored = 0;
    if (const Entry* e = FindEntry(section, key); e && ParseInteger(e->Value, stored) && stored == value)
        return;
    WriteString(section, key, QByteArray::number(value));
}

// Likewise a stored switch that reads as the value written ("2" for true).
void TIniFile::WriteBool(const QByteArray& section, const QByteArray& key, bool value) {
    int stored = 0;
    if (const Entry* e = FindEntry(section, key);
        e && ParseInteger(e->Value, stored) && (stored != 0) == value)
        return;
    WriteString(section, key, value ? "1" : "0");
}

// Removes the first section of that name with its comments and blank lines. An unknown name
// changes nothing and leaves modified as it was.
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
    // A file that does not exist is written even without changes, so the first call creates it.
    if (!modified && QFileInfo::exists(path)) return;
    const QByteArray error = "Unable to write to " + QFile::encodeName(path);
    // This check must come before WriteWhole: a rename needs rights on the folder only and would
    // replace a file that could not be read.
    if (unreadable) throw TIniWriteError(error.toStdString());
    QByteArray out;
    // Lines lost their endings in Parse and get CR LF here, also when the file had bare LF.
    for (const auto& line : preamble) out += line + "\r\n";
    for (const auto& s : sections) {
        out += s.Header + "\r\n";
        for (const auto& e : s.Entries) out += e.RawLine + "\r\n";
    }
    if (!WriteWhole(path, out)) throw TIniWriteError(error.toStdString());
    // Cleared only after success, so a call after a failed one tries again.
    modified = false;
}
