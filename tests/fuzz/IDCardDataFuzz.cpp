// What the identity-card reader library hands over: the answers of its port and read calls and the holder's
// fields written into the program's buffers. Input: the port's answer byte (1 opens it), the read's
// answer byte (1 reads a card), then for each of the nine fields in calling order a length byte, that many
// bytes for the buffer (the library writes no more than the buffer's size) and the entry's answer byte.
#include "console/base/Gbk.h"
#include "console/base/MultipartForm.h"
#include "fuzz/support/FuzzSupport.h"
#include "phone/IDCardData.h"
#include "phone/TermbLibrary.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The library stand-in reads its answers from the input in calling order; past its end it answers 0.
struct TCardInput {
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    size_t At = 0;
    int Closes = 0;
    std::vector<QByteArray> Written;  // what each field entry put into its buffer

    int Byte() { return At < Size ? Data[At++] : 0; }
};

TCardInput gInput;

int AnswerIsOne() {
    return gInput.Byte() == 1 ? 1 : 0;
}

int InitComm(int) {
    return AnswerIsOne();
}
int Authenticate() {
    return 0;
}
int ReadContent(int) {
    return AnswerIsOne();
}
int CloseComm() {
    ++gInput.Closes;
    return 1;
}
int Field(char* buffer, int size) {
    const size_t length = std::min<size_t>(static_cast<size_t>(gInput.Byte()), static_cast<size_t>(size));
    const size_t available = std::min(length, gInput.Size - std::min(gInput.At, gInput.Size));
    std::memcpy(buffer, gInput.Data + gInput.At, available);
    gInput.Written.emplace_back(buffer, static_cast<qsizetype>(available));
    gInput.At += available;
    return gInput.Byte();
}

// What the program keeps of a buffer: the text up to its first NUL.
QByteArray Kept(const QByteArray& written) {
    const qsizetype nul = written.indexOf('\0');
    return nul < 0 ? written : written.left(nul);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TMemoryWatch watch;
    gInput = TCardInput{data, size, 0, 0, {}};
    const bool portOpens = size > 0 && data[0] == 1;
    const bool cardReads = size > 1 && data[1] == 1;

    TTermbLibrary library;
    library.InitComm = InitComm;
    library.Authenticate = Authenticate;
    library.Read_Content = ReadContent;
    for (auto* entry : {&library.GetPeopleName, &library.GetPeopleSex, &library.GetPeopleNation,
                        &library.GetPeopleBirthday, &library.GetPeopleAddress, &library.GetPeopleIDCode,
                        &library.GetDepartment, &library.GetStartDate, &library.GetEndDate})
        *entry = Field;
    library.CloseComm = CloseComm;

    static const QString folder = QFileInfo(FuzzClientFile("card")).absolutePath();
    TIDCardFields fields;
    const TIDCardReadResult result = ReadIDCard(library, 1001, folder, fields);

    if (!portOpens) {
        FUZZ_CHECK(result == TIDCardReadResult::PortNotOpened && gInput.Closes == 0, "a closed port says so");
        return 0;
    }
    FUZZ_CHECK(gInput.Closes == 1, "an opened port is closed once");
    if (!cardReads) {
        FUZZ_CHECK(result == TIDCardReadResult::NoCard, "no card, nothing read");
        return 0;
    }
    FUZZ_CHECK(result == TIDCardReadResult::Read || result == TIDCardReadResult::FieldsIncomplete,
               "a card read gives its fields or says they are incomplete");
    FUZZ_CHECK(gInput.Written.size() == 9, "every field is asked for");

    const QByteArray TIDCardFields::*const order[] = {
        &TIDCardFields::Name,       &TIDCardFields::Sex,       &TIDCardFields::Nation,
        &TIDCardFields::Birthday,   &TIDCardFields::Address,   &TIDCardFields::IDCode,
        &TIDCardFields::Department, &TIDCardFields::StartDate, &TIDCardFields::EndDate};
    const int sizes[] = {31, 6, 11, 9, 71, 19, 31, 9, 9};
    for (size_t i = 0; i < 9; ++i) {
        const QByteArray& field = fields.*order[i];
        FUZZ_CHECK(field.size() <= sizes[i], "a field never runs past its buffer");
        FUZZ_CHECK(field == Kept(gInput.Written[i]), "a field is what the library wrote, up to its NUL");
        // What the window shows: every byte accounted for, none lost to a bad double-byte sequence.
        FUZZ_CHECK(GbkToQString(field).size() <= field.size(), "shown text is no longer than the bytes");
    }

    TMultipartForm form;
    BuildIDCardForm(fields, FuzzClientFile("idcard.jpg"), form);
    FUZZ_CHECK(form.Parts().size() == 11, "ten fields and the photo go up");
    FUZZ_CHECK(form.Parts()[3].Value == fields.Birthday && form.Parts()[5].Value == fields.IDCode,
               "dates and the number go up as read");
    FUZZ_CHECK(fields.Name.isEmpty() == form.Parts()[0].Value.isEmpty(),
               "a name goes up whole or not at all");
    watch.Check(size, 64, "identity card");
    return 0;
}
