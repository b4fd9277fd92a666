/*
 * Runs TPdfJobFile against a real temporary folder. Open creates a hidden file, the test plays the
 * printer by writing to TemporaryPath, and Commit moves the result to a name of its own, which
 * Path then returns. A job that is discarded, empty or never committed must leave no file behind.
 */
#include "print/PdfJobFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// The mask drops the file type and keeps the permission bits. The -1 for a missing file equals no
// mode, so such a check fails instead of passing by chance.
int Mode(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return -1;
    return static_cast<int>(info.st_mode & 07777);
}

// Temporary files start with a dot; without QDir::Hidden a leftover one would not be counted.
QStringList Files(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A short write counts as a failure. Opening an existing file this way empties it but keeps its
// permissions, so the mode set by Open is still there at Commit.
bool Write(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

}  // namespace

TEST(PdfJobFile, JobNamesKeepTheSettingsNameAndSuffix) {
    const struct {
        const char* Setting;
        int Number;
        // The stamp goes before the last suffix, so my.receipt.pdf keeps its first dot, and a name
        // without a suffix gets it at the end. The number is written only from 2 on.
        const char* Job;
    } cases[] = {
        {"/a/receipt.pdf", 1, "/a/receipt-20261218-001530.pdf"},
        {"/a/receipt.pdf", 3, "/a/receipt-20261218-001530-3.pdf"},
        {"/a/my.receipt.pdf", 1, "/a/my.receipt-20261218-001530.pdf"},
        {"/a/receipt", 2, "/a/receipt-20261218-001530-2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TPdfJobFile::JobName(c.Setting, "20261218-001530", c.Number), QString(c.Job)) << c.Setting;
}

TEST(PdfJobFile, EachJobGetsAFileOfItsOwnForTheAgentAlone) {
    QTemporaryDir dir;
    const QString setting = dir.filePath("receipt.pdf");
    // A file under the setting's own name, from before, stays as it was.
    ASSERT_TRUE(Write(setting, "earlier"));
    QStringList paths;
    for (int job = 0; job < 3; ++job) {
        TPdfJobFile file(setting);
        ASSERT_TRUE(file.Open()) << file.Error().toStdString();
        EXPECT_EQ(Mode(file.TemporaryPath()), 0600);
        // Until it is whole, the job is under a hidden name no job has.
        EXPECT_TRUE(QFileInfo(file.TemporaryPath()).fileName().startsWith(".receipt.pdf."));
        ASSERT_TRUE(Write(file.TemporaryPath(), "%PDF job " + QByteArray::number(job)));
        ASSERT_TRUE(file.Commit()) << file.Error().toStdString();
        EXPECT_FALSE(QFile::exists(file.TemporaryPath()));
        EXPECT_EQ(Mode(file.Path()), 0600);
        paths.append(file.Path());
    }
    // Three jobs within a second or two: numbered where the time stamp is taken, none replaced.
    const QRegularExpression jobName("^receipt-\\d{8}-\\d{6}(-\\d+)?\\.pdf$");
    for (int job = 0; job < 3; ++job) {
        EXPECT_TRUE(jobName.match(QFileInfo(paths[job]).fileName()).hasMatch()) << paths[job].toStdString();
        QFile file(paths[job]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "%PDF job " + QByteArray::number(job));
    }
    // Three jobs and the earlier file; as hidden files are listed too, this also shows that no
    // temporary one remains.
    EXPECT_EQ(Files(dir).size(), 4);
    QFile earlier(setting);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "earlier");
}

TEST(PdfJobFile, AJobThatWroteNothingOrWasDroppedLeavesNothing) {
    QTemporaryDir dir;
    const QString setting = dir.filePath("receipt.pdf");
    {
        TPdfJobFile empty(setting);
        ASSERT_TRUE(empty.Open());
        // An empty file is refused at Commit, so a print run that produced nothing is not reported
        // as a finished job.
        EXPECT_FALSE(empty.Commit());
        EXPECT_FALSE(empty.Error().isEmpty());
        EXPECT_TRUE(empty.Path().isEmpty());
    }
    {
        TPdfJobFile dropped(setting);
        ASSERT_TRUE(dropped.Open());
        ASSERT_TRUE(Write(dropped.TemporaryPath(), "%PDF half"));
        dropped.Discard();
    }
    {
        // Never committed: gone with the object.
        TPdfJobFile abandoned(setting);
        ASSERT_TRUE(abandoned.Open());
        ASSERT_TRUE(Write(abandoned.TemporaryPath(), "%PDF half"));
    }
    // The blocks above have ended, so the destructors have already run when the folder is looked
    // at.
    EXPECT_TRUE(Files(dir).isEmpty()) << Files(dir).join(' ').toStdString();
}

TEST(PdfJobFile, AMissingFolderFailsToOpenAndSaysWhere) {
    QTemporaryDir dir;
    TPdfJobFile file(dir.filePath("no/such/folder/receipt.pdf"));
    EXPECT_FALSE(file.Open());
    EXPECT_TRUE(file.Error().contains("no/such/folder")) << file.Error().toStdString();
    // Commit after a failed Open is allowed and simply fails again.
    EXPECT_FALSE(file.Commit());
}
