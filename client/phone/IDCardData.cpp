/*
 * Reads an identity card through a reader library into GBK text fields, and puts such fields with
 * a photo file into an upload form. ReadIDCard keeps a fixed order: remove the old photo, open the
 * port, authenticate, read the content, fetch the texts, close the port.
 */
#include "phone/IDCardData.h"

#include "console/base/Gbk.h"
#include "console/base/MultipartForm.h"
#include "phone/TermbLibrary.h"

#include <QDir>
#include <QFile>

#include <vector>

namespace {

// Calls a text entry with a buffer of the given size; the text ends at the first NUL or the buffer's end.
int Fetch(int (*entry)(char*, int), int size, QByteArray& text) {
    // One byte more than the entry is told of, so a NUL written just past size still lands inside
    // the buffer.
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
    const int result = entry(buffer.data(), size);
    text = QByteArray(buffer.data(), qstrnlen(buffer.data(), static_cast<size_t>(size)));
    return result;
}

}  // namespace

TIDCardReadResult ReadIDCard(TTermbLibrary& library, int port, const QString& programFolder,
                             TIDCardFields& fields) {
    fields = TIDCardFields();
    const QString photo = QDir(programFolder).filePath(QString::fromLatin1(kIDCardPhotoFile));
    // A photo left from an earlier card could pass for this one's, so failing to remove it ends
    // the read before the port is opened.
    if (QFile::exists(photo) && !QFile::remove(photo)) return TIDCardReadResult::OldPhotoStays;

    if (library.InitComm(port) != 1) return TIDCardReadResult::PortNotOpened;
    library.Authenticate();
    if (library.Read_Content(1) != 1) {
        library.CloseComm();
        return TIDCardReadResult::NoCard;
    }
    Fetch(library.GetPeopleName, 31, fields.Name);
    Fetch(library.GetPeopleSex, 6, fields.Sex);
    Fetch(library.GetPeopleNation, 11, fields.Nation);
    Fetch(library.GetPeopleBirthday, 9, fields.Birthday);
    Fetch(library.GetPeopleAddress, 71, fields.Address);
    Fetch(library.GetPeopleIDCode, 19, fields.IDCode);
    Fetch(library.GetDepartment, 31, fields.Department);
    Fetch(library.GetStartDate, 9, fields.StartDate);
    const int valid = Fetch(library.GetEndDate, 9, fields.EndDate);
    library.CloseComm();
    // Even when the end date's entry returns 0, the texts fetched so far stay in fields.
    return valid != 0 ? TIDCardReadResult::Read : TIDCardReadResult::FieldsIncomplete;
}

void BuildIDCardForm(const TIDCardFields& fields, const QString& jpegFile, TMultipartForm& form) {
    form.AddField("name", GbkToUtf8(fields.Name));
    form.AddField("sex", GbkToUtf8(fields.Sex));
    form.AddField("nation", GbkToUtf8(fields.Nation));
    // Dates and the card number are passed on unconverted, unlike the GBK texts.
    form.AddField("birthday", fields.Birthday);
    form.AddField("idtype", "NI");
    form.AddField("idcardno", fields.IDCode);
    form.AddField("idcardaddress", GbkToUtf8(fields.Address));
    form.AddField("idcarddepartment", GbkToUtf8(fields.Department));
    form.AddField("idcardstartdate", fields.StartDate);
    form.AddField("idcardenddate", fields.EndDate);
    form.AddFile("upload_file", jpegFile, "image/jpeg");
}
