// The server's itinerary XML rendered through our style sheets: any document is read without reaching the
// network or a file and without expanding entities, and either renders or says why.
// Input: a selector byte (style sheet and declared encoding), then the document.
#include "fuzz/support/FuzzSupport.h"
#include "print/ItineraryTransform.h"

#include <QDir>
#include <QStringList>

namespace {

QStringList styleSheets;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    const QDir folder(QK_SOURCE_DIR "/client/print/3in1");
    for (const QString& name : folder.entryList({"*.xsl"}, QDir::Files, QDir::Name))
        styleSheets.append(folder.filePath(name));
    if (styleSheets.isEmpty()) FuzzFail(__FILE__, __LINE__, "styleSheets", "no style sheets found");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const QByteArray kEncodings[] = {"", "gb2312", "big5"};
    const QByteArray& encoding = kEncodings[data[0] % 3];
    const QString& styleSheet = styleSheets[(data[0] / 3) % styleSheets.size()];
    const QByteArray document = FuzzBytes(data + 1, size - 1);

    const TMemoryWatch watch;
    QByteArray html;
    QString error;
    if (!TItineraryTransform::Transform(document, encoding, styleSheet, html, error))
        FUZZ_CHECK(!error.isEmpty(), "a document that does not render says why");
    FUZZ_CHECK(html.size() <= 16 * static_cast<qsizetype>(size) + 256 * 1024,
               "the page stays a small multiple of the document");
    watch.Check(size, 256, "itinerary document", 32 * 1024 * 1024);
    return 0;
}
