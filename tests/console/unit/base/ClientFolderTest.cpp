/*
 * Checks the permission bits that folder and log creation leave on disk. The folder test points
 * QKCLIENT_HOME below a temporary directory for one scope, lets EnsureClientSubfolder build the
 * missing path and reads each mode back with stat. The log test closes its log by leaving a scope
 * before it looks at the file.
 */
#include "console/base/ClientFolder.h"
#include "console/base/Log.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

int Mode(const QString& path) {
    struct stat info {};
    // A failed stat gives -1, which no masked mode can equal, so a missing path shows up as a
    // mismatch.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return -1;
    return static_cast<int>(info.st_mode & 07777);
}

// QKCLIENT_HOME at a folder for the test's life.
class ClientHome {
public:
    explicit ClientHome(const QString& path)
        : previous(qgetenv("QKCLIENT_HOME")), had(qEnvironmentVariableIsSet("QKCLIENT_HOME")) {
        qputenv("QKCLIENT_HOME", QFile::encodeName(path));
    }
    ~ClientHome() {
        if (had)
            qputenv("QKCLIENT_HOME", previous);
        else
            qunsetenv("QKCLIENT_HOME");
    }

private:
    QByteArray previous;
    // Tells an unset variable from one set to empty text, since qgetenv returns an empty array for
    // both.
    bool had;
};

}  // namespace

TEST(ClientFolder, FoldersItMakesAreTheAgentsAloneAndOthersKeepTheirMode) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("shared"));
    // The mode mkdir gives depends on the umask, so 0755 is set outright to make the later
    // comparison exact.
    ASSERT_TRUE(QFile::setPermissions(
        dir.filePath("shared"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    {
        const ClientHome home(dir.filePath("shared/agent/qkclient"));
        EXPECT_EQ(EnsureClientSubfolder("log"), dir.filePath("shared/agent/qkclient/log"));
    }
    EXPECT_EQ(Mode(dir.filePath("shared")), 0755);
    for (const char* made : {"shared/agent", "shared/agent/qkclient", "shared/agent/qkclient/log"})
        EXPECT_EQ(Mode(dir.filePath(made)), 0700) << made;
}

TEST(ClientFolder, TheLogFileIsTheAgentsAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("session.log");
    {
        TLog log(path);
        log.WriteLine("entry");
    }
    EXPECT_EQ(Mode(path), 0600);
}
