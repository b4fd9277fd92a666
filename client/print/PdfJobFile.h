#pragma once

#include <QString>

#include <memory>

class QTemporaryFile;

// The file of one print job to PDF. The job is written under a temporary name beside the file the settings
// name, readable by the agent alone, and gets a name of its own only when it is whole: no job replaces an
// earlier one, and a job cut short leaves no file behind under a job's name.
class TPdfJobFile {
public:
    // settingPath: the PDF file the settings name ("/home/agent/receipt.pdf").
    explicit TPdfJobFile(const QString& settingPath);
    // A job that was not committed leaves nothing.
    ~TPdfJobFile();
    TPdfJobFile(const TPdfJobFile&) = delete;
    TPdfJobFile& operator=(const TPdfJobFile&) = delete;

    // Creates the empty temporary file (mode 0600); false, with Error(), when the folder takes none.
    bool Open();
    // Where the job is written until Commit.
    QString TemporaryPath() const { return temporaryPath; }
    // Flushes the written file to the disk and gives it the job's name: the setting's name with the time
    // stamp of the job ("receipt-20261217-233512.pdf") and, when that is taken, a number ("…-2.pdf"). An
    // existing file is never replaced. False, with Error(), when nothing or nothing whole was written.
    bool Commit();
    // Removes the temporary file.
    void Discard();
    // The job's file after Commit.
    QString Path() const { return path; }
    QString Error() const { return error; }

    // The job name for a setting, a time stamp and a number (1 gives none).
    static QString JobName(const QString& settingPath, const QString& stamp, int number);

private:
    QString settingPath;
    QString temporaryPath;
    QString path;
    QString error;
};
