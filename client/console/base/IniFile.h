#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>

// Raised when the file cannot be written; the message is "Unable to write to <path>".
class TIniWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Windows-style ini file kept in memory: sections and keys matched without case, values kept as raw bytes
// (GBK), every line that is not ours kept as it was, and a line whose value reads as what is written back
// kept as it was too. UpdateFile writes the whole file to a temporary file
// and renames it over the old one (mode 0600), so a failed write leaves the old file intact.
class TIniFile {
public:
    explicit TIniFile(const QString& path);

    QString FileName() const { return path; }

    bool SectionExists(const QByteArray& section) const;
    bool ValueExists(const QByteArray& section, const QByteArray& key) const;
    QByteArray ReadString(const QByteArray& section, const QByteArray& key,
                          const QByteArray& defaultValue) const;
    int ReadInteger(const QByteArray& section, const QByteArray& key, int defaultValue) const;
    bool ReadBool(const QByteArray& section, const QByteArray& key, bool defaultValue) const;
    QList<QByteArray> ReadSection(const QByteArray& section) const;  // key names in file order

    void WriteString(const QByteArray& section, const QByteArray& key, const QByteArray& value);
    void WriteInteger(const QByteArray& section, const QByteArray& key, int value);
    void WriteBool(const QByteArray& section, const QByteArray& key, bool value);
    void EraseSection(const QByteArray& section);

    // Writes the file when something changed. Throws TIniWriteError.
    void UpdateFile();

    static constexpr qsizetype kMaxValueLength = 2047;

private:
    // Every line is written back as it was read; only a key we write gets a new line.
    struct Entry {
        QByteArray Key;  // empty for comment and blank lines
        QByteArray Value;
        QByteArray RawLine;
    };
    struct Section {
        QByteArray Name;
        QByteArray Header;
        QList<Entry> Entries;
    };

    const Section* FindSection(const QByteArray& name) const;
    const Entry* FindEntry(const QByteArray& section, const QByteArray& key) const;
    void Parse(const QByteArray& data);
    static bool SectionHeader(const QByteArray& trimmed, QByteArray& name);
    static bool WriteWhole(const QString& path, const QByteArray& content);

    QString path;
    QList<QByteArray> preamble;  // lines before the first section
    QList<Section> sections;
    bool modified = false;
    bool unreadable = false;  // the file exists but could not be read: writing it would lose its content
};
