/*
 * Checks reading a card, loading the reader library and building the upload form, without any
 * window. Read in the fixture sets the kind of card, runs ReadIDCard on the loaded fake library
 * and fills fields, and Calls gives back what the library noted in its log. The fields stay in GBK
 * as the reader delivers them; the texts become UTF-8 when the form is built.
 */
#include "console/base/Gbk.h"
#include "console/base/MultipartForm.h"
#include "phone/IDCardData.h"
#include "phone/TermbLibrary.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray Gbk(const char* utf8) {
    return Utf8ToGbk(utf8);
}

// The stand-in reader library, its call log and the folder it writes the photo to.
class IDCardReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(library.Load({QK_TERMB_DIR})) << library.Error().toStdString();
        qputenv("FAKE_TERMB_LOG", QFile::encodeName(folder.filePath("calls.log")));
        // The fake library writes the photo to the same folder that Read passes to ReadIDCard, so
        // both mean the same zp.bmp.
        qputenv("FAKE_TERMB_PHOTO_FOLDER", QFile::encodeName(folder.path()));
    }
    void TearDown() override {
        for (const char* name :
             {"FAKE_TERMB_LOG", "FAKE_TERMB_PHOTO_FOLDER", "FAKE_TERMB_CARD", "FAKE_TERMB_NAME"})
            qunsetenv(name);
    }

    QByteArrayList Calls() const {
        QFile log(folder.filePath("calls.log"));
        // No log file means no library call has been noted since Read last removed it.
        if (!log.open(QIODevice::ReadOnly)) return {};
        QByteArray text = log.readAll();
        if (text.endsWith('\n')) text.chop(1);
        return text.split('\n');
    }
    QString Photo() const { return folder.filePath("zp.bmp"); }
    // Removes the log first, so Calls covers this read alone. The fields member is shared by the
    // reads of one test.
    TIDCardReadResult Read(const char* mode, int port = 1001) {
        qputenv("FAKE_TERMB_CARD", mode);
        QFile::remove(folder.filePath("calls.log"));
        return ReadIDCard(library, port, folder.path(), fields);
    }

    QTemporaryDir folder;
    TTermbLibrary library;
    TIDCardFields fields;
};

// The number is the size of the buffer handed over: 9 for a date of 8 digits and 19 for an id
// number of 18 characters, one byte more than the text.
const QByteArrayList kFieldCalls = {
    "GetPeopleName 31",    "GetPeopleSex 6",      "GetPeopleNation 11",
    "GetPeopleBirthday 9", "GetPeopleAddress 71", "GetPeopleIDCode 19",
    "GetDepartment 31",    "GetStartDate 9",      "GetEndDate 9",
};

}  // namespace

TEST(TermbLibraryTest, AMissingLibraryIsReportedAndLeavesNothingBound) {
    TTermbLibrary library;
    EXPECT_FALSE(library.Load({QK_TERMB_NONE_DIR}));
    EXPECT_FALSE(library.Loaded());
    EXPECT_TRUE(library.Error().startsWith("libtermb.so not found or not loadable"))
        << library.Error().data();
    // The entries are null after a failed load, so a caller can tell that there is nothing to
    // call.
    EXPECT_EQ(library.InitComm, nullptr);
    EXPECT_EQ(library.CloseComm, nullptr);

    // The folders are looked in in turn.
    ASSERT_TRUE(library.Load({QK_TERMB_NONE_DIR, QK_TERMB_DIR}));
    EXPECT_EQ(library.Path(), QByteArray(QK_TERMB_DIR "/libtermb.so"));
}

TEST_F(IDCardReadTest, AFullReadCallsTheEntriesInOrderWithTheBufferSizes) {
    ASSERT_EQ(Read("full", 1003), TIDCardReadResult::Read);
    QByteArrayList expected = {"InitComm 1003", "Authenticate 0", "Read_Content 1"};
    expected += kFieldCalls;
    // The port is closed last, after the nine fields have been fetched.
    expected += "CloseComm 0";
    EXPECT_EQ(Calls(), expected);

    EXPECT_EQ(fields.Name, Gbk("张三"));
    EXPECT_EQ(fields.Sex, Gbk("男"));
    EXPECT_EQ(fields.Nation, Gbk("汉"));
    EXPECT_EQ(fields.Birthday, "19800101");
    EXPECT_EQ(fields.Address, Gbk("北京市东城区景山前街4号"));
    EXPECT_EQ(fields.IDCode, "11010119800101001X");
    EXPECT_EQ(fields.Department, Gbk("北京市公安局东城分局"));
    EXPECT_EQ(fields.StartDate, "20100101");
    EXPECT_EQ(fields.EndDate, "20300101");
    QFile photo(Photo());
    ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
    // A bitmap file starts with these two letters.
    EXPECT_TRUE(photo.read(2) == "BM");
}

TEST_F(IDCardReadTest, EachFailureStopsWhereTheReaderSaysSo) {
    const struct {
        const char* Mode;
        TIDCardReadResult Result;
        QByteArrayList Calls;
        bool Fields;
    } cases[] = {
        {"no-port", TIDCardReadResult::PortNotOpened, {"InitComm 1001"}, false},
        {"no-card",
         TIDCardReadResult::NoCard,
         {"InitComm 1001", "Authenticate 0", "Read_Content 1", "CloseComm 0"},
         false},
        {"incomplete", TIDCardReadResult::FieldsIncomplete,
         QByteArrayList{"InitComm 1001", "Authenticate 0", "Read_Content 1"} + kFieldCalls +
             QByteArrayList{"CloseComm 0"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Mode);
        // A photo of an earlier holder never outlives a new read.
        QFile old(Photo());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old photo");
        old.close();

        EXPECT_EQ(Read(c.Mode), c.Result);
        EXPECT_EQ(Calls(), c.Calls);
        EXPECT_EQ(fields.Name.isEmpty(), !c.Fields);
        // Holds for the incomplete card too, where the name is filled in but the end date is not.
        EXPECT_TRUE(fields.EndDate.isEmpty());
        QFile left(Photo());
        // The old file may be gone or replaced. What matters is that its content is no longer
        // there.
        EXPECT_TRUE(!left.open(QIODevice::ReadOnly) || left.readAll() != "old photo");
    }
}

TEST_F(IDCardReadTest, ANameAsLongAsItsBufferIsCutThereAndAReadWithoutPhotoLeavesNone) {
    qputenv("FAKE_TERMB_NAME", QByteArray(40, 'A'));
    ASSERT_EQ(Read("full"), TIDCardReadResult::Read);
    // 40 letters go in and 31 come out, the size of the name buffer. With the buffer full there is
    // no ending NUL, so the length has to be limited by the size.
    EXPECT_EQ(fields.Name, QByteArray(31, 'A'));

    qputenv("FAKE_TERMB_NAME", Gbk("李四"));
    // A missing photo does not make the read fail. The caller has to look for the file itself.
    ASSERT_EQ(Read("no-photo"), TIDCardReadResult::Read);
    EXPECT_EQ(fields.Name, Gbk("李四"));
    // The full read above left a photo, so this also shows that the new read removed it.
    EXPECT_FALSE(QFile::exists(Photo()));
}

TEST(IDCardFormTest, TheFormCarriesTheTextsInUtf8AndTheRestAsRead) {
    TIDCardFields fields;
    fields.Name = Gbk("张三");
    fields.Sex = Gbk("男");
    fields.Nation = Gbk("汉");
    fields.Birthday = "19800101";
    fields.Address = Gbk("北京市东城区");
    fields.IDCode = "11010119800101001X";
    fields.Department = Gbk("北京市公安局");
    fields.StartDate = "20100101";
    // The end date can be a word instead of eight digits. It shows which fields are converted,
    // because this one has to arrive as the GBK bytes it was read as.
    fields.EndDate = Gbk("长期");
    TMultipartForm form;
    BuildIDCardForm(fields, "/tmp/x/idcard.jpg", form);

    const QList<QPair<QByteArray, QByteArray>> expected = {
        {"name", "张三"},
        {"sex", "男"},
        {"nation", "汉"},
        {"birthday", "19800101"},
        {"idtype", "NI"},
        {"idcardno", "11010119800101001X"},
        {"idcardaddress", "北京市东城区"},
        {"idcarddepartment", "北京市公安局"},
        {"idcardstartdate", "20100101"},
        {"idcardenddate", Gbk("长期")},
    };
    ASSERT_EQ(form.Parts().size(), expected.size() + 1);
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(form.Parts()[i].Name, expected[i].first);
        EXPECT_EQ(form.Parts()[i].Value, expected[i].second);
        // The card's fields carry their value directly. A file path is set just for the last part,
        // the photo.
        EXPECT_TRUE(form.Parts()[i].FilePath.isEmpty());
    }
    EXPECT_EQ(form.Parts().last().Name, "upload_file");
    EXPECT_EQ(form.Parts().last().FilePath, "/tmp/x/idcard.jpg");
    EXPECT_EQ(form.Parts().last().ContentType, "image/jpeg");
}
