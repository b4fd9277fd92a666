#pragma once

#include <QByteArray>
#include <QString>

class TMultipartForm;
class TTermbLibrary;

// What the card holds, as the reader library hands it over (local code page, GBK).
struct TIDCardFields {
    QByteArray Name, Sex, Nation, Birthday, Address, IDCode, Department, StartDate, EndDate;
};

enum class TIDCardReadResult {
    Read,              // fields fetched; the library has written the photo file (or not: the caller looks)
    PortNotOpened,     // InitComm did not answer 1
    NoCard,            // no card or an unreadable one: the port was closed, nothing to say
    FieldsIncomplete,  // GetEndDate answered 0
    OldPhotoStays,     // an earlier holder's photo file could not be removed, so nothing was read
};

// The photo file the reader library leaves in the program's folder.
inline constexpr char kIDCardPhotoFile[] = "zp.bmp";
// The name the photo is uploaded under.
inline constexpr char kIDCardUploadFile[] = "idcard.jpg";

// Reads the card on the port through the loaded library. The photo file left in programFolder by an earlier
// read is removed first, so an old holder's photo never goes with a new card's data.
TIDCardReadResult ReadIDCard(TTermbLibrary& library, int port, const QString& programFolder,
                             TIDCardFields& fields);

// The upload's multipart form: the fields in the server's order (the texts in UTF-8, dates and number as
// read) and the JPEG photo file as "upload_file".
void BuildIDCardForm(const TIDCardFields& fields, const QString& jpegFile, TMultipartForm& form);
