/*
 * Runs TIniFile against real files in a temporary folder and compares their bytes after a save. A
 * test usually writes a file, opens it, reads or changes values in memory, calls UpdateFile and
 * reads the result back. Lines whose value did not change keep their text, though line ends are
 * saved as CR LF. When a save cannot be done, UpdateFile throws TIniWriteError and what was at the
 * path stays.
 */
#include "console/base/Gbk.h"
#include "console/base/IniFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

mode_t FileMode(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // The struct starts zeroed, so a failed stat gives mode 0, which fails a comparison with 0600.
    return st.st_mode & 07777;
}

}  // namespace

TEST(IniFile, RoundTripKeepsUnknownKeysCommentsSpacingAndGbk) {
    TTempClientFolder folder;
    // The file holds raw GBK bytes, so values are compared as bytes and not as decoded text.
    const QByteArray gbk = Utf8ToGbk("东航");
    const QByteArray original =
        "; written by hand\r\n"
        "[ QKCLIENT ]\r\n"
        "DEFAULT_HOST = old.example \r\n"
        "; a comment\r\n"
        "UNKNOWN_KEY=" +
        gbk +
        "\r\n"
        "\r\n"
        "[AIRLINE_MU]\n"  // a line that ends without CR
        "AIRLINE_NAME=" +
        gbk +
        "\r\n"
        "\r\n";
    folder.Write("a.ini", original);

    TIniFile ini(folder.File("a.ini"));
    EXPECT_EQ(ini.ReadString("QKCLIENT", "DEFAULT_HOST", {}), "old.example");
    EXPECT_EQ(ini.ReadString("QKCLIENT", "UNKNOWN_KEY", {}), gbk);
    // A changed value rewrites the whole line, which is why the spaces around "=" and at the end
    // are missing from the expected text.
    ini.WriteString("QKCLIENT", "DEFAULT_HOST", "new.example");
    // A new key goes after the last key of its section, ahead of the blank line that separates it
    // from the next one.
    ini.WriteString("QKCLIENT", "DEFAULT_PORT", "8443");
    ini.WriteString("AIRLINE_MU", "AIRLINE_NAME", gbk);  // unchanged value: the line stays as it was
    // A section that does not exist yet is added at the end of the file, here after the blank line
    // already there.
    ini.WriteString("PAY", "PNRWIN_PORT", "6180");
    ini.UpdateFile();

    EXPECT_EQ(folder.Read("a.ini"),
              "; written by hand\r\n"
              "[ QKCLIENT ]\r\n"
              "DEFAULT_HOST=new.example\r\n"
              "; a comment\r\n"
              "UNKNOWN_KEY=" +
                  gbk +
                  "\r\n"
                  "DEFAULT_PORT=8443\r\n"
                  "\r\n"
                  "[AIRLINE_MU]\r\n"
                  "AIRLINE_NAME=" +
                  gbk +
                  "\r\n"
                  "\r\n"
                  "[PAY]\r\n"
                  "PNRWIN_PORT=6180\r\n");
}

TEST(IniFile, SectionsAndKeysMatchWithoutCase) {
    TTempClientFolder folder;
    folder.Write("a.ini", "[QkClient]\r\nDefault_Host=h\r\n");
    TIniFile ini(folder.File("a.ini"));
    EXPECT_TRUE(ini.SectionExists("QKCLIENT"));
    EXPECT_TRUE(ini.ValueExists("qkclient", "DEFAULT_HOST"));
    EXPECT_EQ(ini.ReadString("QKCLIENT", "default_host", {}), "h");
    // The section and key are found without regard to case, and the rewritten line keeps the
    // file's own spelling, Default_Host.
    ini.WriteString("QKCLIENT", "DEFAULT_HOST", "h2");
    ini.UpdateFile();
    EXPECT_EQ(folder.Read("a.ini"), "[QkClient]\r\nDefault_Host=h2\r\n");
}

TEST(IniFile, TextsIntegersAndBooleans) {
    TTempClientFolder folder;
    folder.Write("a.ini",
                 "[S]\r\nempty=\r\nlong=" + QByteArray(3000, 'x') +
                     "\r\ndec=42\r\nneg=-7\r\nhex=0x1F\r\ndollar=$FF\r\njunk=12abc\r\nbare0x=0x\r\nnone=\r\n"
                     "two=2\r\nzero=0\r\nyes=yes\r\n");
    const TIniFile ini(folder.File("a.ini"));
    // A key that is present without a value reads as empty text; the default is for an absent key.
    EXPECT_EQ(ini.ReadString("S", "empty", "default"), "");
    EXPECT_EQ(ini.ReadString("S", "absent", "default"), "default");
    // Reading cuts a longer value to kMaxValueLength, so what the caller gets may be shorter than
    // what the file holds.
    EXPECT_EQ(ini.ReadString("S", "long", {}).size(), TIniFile::kMaxValueLength);

    // The whole text must be a number. 0x1F gives 31 and $FF gives 255, while 12abc is not read as
    // 12 but falls back to the default, as do a bare 0x and an empty value.
    const struct {
        const char* Key;
        int Expected;
    } integers[] = {{"dec", 42},  {"neg", -7},    {"hex", 31},  {"dollar", 255},
                    {"junk", -1}, {"bare0x", -1}, {"none", -1}, {"absent", -1}};
    for (const auto& row : integers) EXPECT_EQ(ini.ReadInteger("S", row.Key, -1), row.Expected) << row.Key;

    // A number other than 0 is true. The text "yes" is no number, so it yields whichever default
    // is passed, which is why it is read with both.
    EXPECT_TRUE(ini.ReadBool("S", "two", false));
    EXPECT_FALSE(ini.ReadBool("S", "zero", true));
    EXPECT_TRUE(ini.ReadBool("S", "yes", true));
    EXPECT_FALSE(ini.ReadBool("S", "yes", false));
}

TEST(IniFile, WrittenLineBreaksCannotForgeKeys) {
    TTempClientFolder folder;
    {
        TIniFile ini(folder.File("a.ini"));
        // Each CR and each LF is stored as a space, so a CR LF pair leaves two. The text stays on
        // one line, and [B] never starts a line where it would be read as a header.
        ini.WriteString("A", "k", "x\r\n[B]\r\ny=1");
        ini.WriteInteger("A", "n", -12);
        ini.WriteBool("A", "b", true);
        ini.UpdateFile();
    }
    const TIniFile ini(folder.File("a.ini"));
    EXPECT_FALSE(ini.SectionExists("B"));
    EXPECT_EQ(ini.ReadString("A", "k", {}), "x  [B]  y=1");
    EXPECT_EQ(ini.ReadInteger("A", "n", 0), -12);
    EXPECT_EQ(ini.ReadString("A", "b", {}), "1");
    // Keys come back in the order they were written.
    EXPECT_EQ(ini.ReadSection("A"), (QList<QByteArray>{"k", "n", "b"}));
}

TEST(IniFile, WritingBackWhatWasReadKeepsTheLine) {
    TTempClientFolder folder;
    const QByteArray longText(3000, 'x');
    const QByteArray original = "[S]\r\nhex=0x50\r\ndollar=$FF\r\nplus=+7\r\ntwo=2\r\nlong=" + longText +
                                "\r\nnum=10\r\nflag=1\r\njunk=abc\r\n";
    folder.Write("a.ini", original);
    // A write is compared with what the line reads as, not with its spelling: 0x50 reads as 80, so
    // writing 80 leaves it alone. The long value reads back cut, and writing that cut text must
    // not shorten the line. The text abc is no number, so even writing 0 replaces it.
    const struct {
        const char* Key;
        std::function<void(TIniFile&)> Write;
        QByteArray Line;  // the key's line afterwards
    } cases[] = {
        {"hex", [](TIniFile& ini) { ini.WriteInteger("S", "hex", 80); }, "hex=0x50"},
        {"dollar", [](TIniFile& ini) { ini.WriteInteger("S", "dollar", 255); }, "dollar=$FF"},
        {"plus", [](TIniFile& ini) { ini.WriteInteger("S", "plus", 7); }, "plus=+7"},
        {"two", [](TIniFile& ini) { ini.WriteBool("S", "two", true); }, "two=2"},
        {"long", [&](TIniFile& ini) { ini.WriteString("S", "long", ini.ReadString("S", "long", {})); },
         "long=" + longText},
        // Another value replaces the line.
        {"num", [](TIniFile& ini) { ini.WriteInteger("S", "num", 11); }, "num=11"},
        {"flag", [](TIniFile& ini) { ini.WriteBool("S", "flag", false); }, "flag=0"},
        {"junk", [](TIniFile& ini) { ini.WriteInteger("S", "junk", 0); }, "junk=0"},
        {"two off", [](TIniFile& ini) { ini.WriteBool("S", "two", false); }, "two=0"},
        {"long cut", [&](TIniFile& ini) { ini.WriteString("S", "long", longText.left(10)); },
         "long=xxxxxxxxxx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        folder.Write("a.ini", original);
        TIniFile ini(folder.File("a.ini"));
        c.Write(ini);
        ini.UpdateFile();
        // A label such as "two off" only tells two cases for one key apart; the part before the
        // space is the key.
        const QByteArray key = QByteArray(c.Key).split(' ').first();
        QByteArray expected = original;
        // The leading line feed ties the match to the start of a line, and the added 1 steps over
        // it. This relies on the [S] header coming first, so that no key sits at offset 0.
        const qsizetype at = expected.indexOf("\n" + key + "=") + 1;
        // Replaces up to the CR only, so the line end and the other lines must match the original
        // byte for byte.
        expected.replace(at, expected.indexOf('\r', at) - at, c.Line);
        EXPECT_EQ(folder.Read("a.ini"), expected);
    }
}

TEST(IniFile, EraseSectionDropsItsKeysOnly) {
    TTempClientFolder folder;
    folder.Write("a.ini", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
    TIniFile ini(folder.File("a.ini"));
    // The lower-case name still finds [A], and the header goes together with its keys.
    ini.EraseSection("a");
    ini.UpdateFile();
    EXPECT_EQ(folder.Read("a.ini"), "[B]\r\ny=2\r\n");
}

TEST(IniFile, WritesWholeFileWithOwnerOnlyMode) {
    TTempClientFolder folder;
    folder.Write("a.ini", "[A]\r\nx=1\r\n");
    // Starts from a file that others can read, to show that a save sets 0600 and does not carry
    // the old mode over.
    QFile::setPermissions(folder.File("a.ini"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);
    TIniFile ini(folder.File("a.ini"));
    ini.WriteString("A", "x", "2");
    ini.UpdateFile();
    EXPECT_EQ(FileMode(folder.File("a.ini")), 0600u);
    // Hidden files are listed too, so a working copy left behind by the save would show up here.
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.ini"});

    TIniFile fresh(folder.File("b.ini"));
    fresh.UpdateFile();  // a file that did not exist is created even with nothing written
    EXPECT_TRUE(QFileInfo::exists(folder.File("b.ini")));
    EXPECT_EQ(FileMode(folder.File("b.ini")), 0600u);
}

TEST(IniFile, WriteFailureNamesThePathAndKeepsWhatWasThere) {
    TTempClientFolder folder;
    // The tests may run as root, which ignores folder permissions: use paths no one can write.
    folder.Write("plain", "not a folder");
    // "plain" is a regular file, so no path beneath it can be created, whatever rights the user
    // has.
    const QString underFile = folder.File("plain/a.ini");
    TIniFile first(underFile);
    first.WriteString("A", "x", "1");
    try {
        first.UpdateFile();
        FAIL() << "no error";
    } catch (const TIniWriteError& e) {
        EXPECT_EQ(QByteArray(e.what()), "Unable to write to " + QFile::encodeName(underFile));
    }
    EXPECT_EQ(folder.Read("plain"), "not a folder");

    // Here a folder with content holds the target name. The save must fail without removing the
    // folder or what is in it.
    QDir(folder.Path()).mkpath("taken.ini");
    folder.Write("taken.ini/inside", "kept");
    TIniFile second(folder.File("taken.ini"));
    second.WriteString("A", "x", "1");
    EXPECT_THROW(second.UpdateFile(), TIniWriteError);
    EXPECT_TRUE(QFileInfo(folder.File("taken.ini")).isDir());
    EXPECT_EQ(folder.Read("taken.ini/inside"), "kept");
}

TEST(IniFile, FileThatCannotBeReadIsNotOverwritten) {
    TTempClientFolder folder;
    // A socket cannot be opened for reading, not even by root.
    const QByteArray path = QFile::encodeName(folder.File("a.ini"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The strict comparison leaves at least one byte of the zeroed sun_path after the copied path,
    // which ends the string.
    ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
    std::copy(path.begin(), path.end(), address.sun_path);
    // Binding creates the socket's entry in the file system under the name a.ini.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

    TIniFile ini(folder.File("a.ini"));
    ini.WriteString("A", "x", "1");
    // The constructor and WriteString do not throw for the unreadable path; the error comes out at
    // UpdateFile.
    EXPECT_THROW(ini.UpdateFile(), TIniWriteError);
    // Had the save replaced the socket, a regular file would now stand here.
    EXPECT_FALSE(QFileInfo(folder.File("a.ini")).isFile());
    ::close(fd);
}

TEST(IniFile, SectionHeaderMayCarryARemark) {
    TTempClientFolder folder;
    folder.Write("a.ini", "[QKCLIENT] ; main\r\nx=1\r\n[B]# second\r\ny=2\r\n[C] z=3\r\nw=4\r\n");
    TIniFile ini(folder.File("a.ini"));
    EXPECT_EQ(ini.ReadString("QKCLIENT", "x", "-"), "1");
    EXPECT_EQ(ini.ReadString("B", "y", "-"), "2");
    // Text behind the header that is no remark makes the line no header.
    EXPECT_FALSE(ini.SectionExists("C"));
    // Since "[C] z=3" opens no section, w still belongs to B. The save below also writes that odd
    // line back as it was.
    EXPECT_EQ(ini.ReadString("B", "w", "-"), "4");
    ini.WriteString("QKCLIENT", "x", "5");
    ini.UpdateFile();
    EXPECT_EQ(folder.Read("a.ini"), "[QKCLIENT] ; main\r\nx=5\r\n[B]# second\r\ny=2\r\n[C] z=3\r\nw=4\r\n");
}

TEST(IniFile, ACopyLeftByAKilledSaveIsRemovedAtTheNextSave) {
    TTempClientFolder folder;
    folder.Write("a.ini", "[A]\r\nx=1\r\n");
    // The name of a leftover copy is the target's name, ".tmp-" and a suffix. The target's name in
    // front decides which save removes it, so the copy for b.ini survives a save of a.ini.
    folder.Write("a.ini.tmp-Ab12Cd", "[A]\r\nx=half");
    folder.Write("b.ini.tmp-Ab12Cd", "another file's copy");
    TIniFile ini(folder.File("a.ini"));
    ini.WriteString("A", "x", "2");
    ini.UpdateFile();
    EXPECT_EQ(folder.Read("a.ini"), "[A]\r\nx=2\r\n");
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"a.ini", "b.ini.tmp-Ab12Cd"}));
}
