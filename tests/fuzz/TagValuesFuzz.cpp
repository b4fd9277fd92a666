// Tag values of the server's replies: the content of the first <name>...</name>, whatever surrounds it.
// The customer replies of ID and CID, tagged texts, go into the working PNR. Input: a tag name on the first
// line, a reply after it.
#include "console/base/Regex.h"
#include "console/pnr/SDList.h"
#include "console/terminal/MemberInfoParser.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = FuzzBytes(data, size);
    const qsizetype lineEnd = input.indexOf('\n');
    const QByteArray name = lineEnd < 0 ? QByteArray("OfficeNumber") : input.left(lineEnd).left(64);
    const QByteArray text = lineEnd < 0 ? input : input.mid(lineEnd + 1);

    const TMemoryWatch watch;
    const QByteArray value = GetTagValue(name, text);
    FUZZ_CHECK(value.isEmpty() || text.contains(value), "a tag value is a piece of the reply");

    // A value put between the tags of a plain name comes back as it was.
    QByteArray plainName;
    for (char c : name)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) plainName.append(c);
    if (!plainName.isEmpty()) {
        const QByteArray close = "</" + plainName.toLower() + ">";
        if (!text.toLower().contains(close)) {
            const QByteArray reply = "<" + plainName + ">" + text + "</" + plainName + ">";
            FUZZ_CHECK(GetTagValue(plainName, reply) == text, "a tagged value comes back whole");
        }
    }

    TSDList pnr;
    TMemberInfoParser::ParseMemberInfo(text, pnr, nullptr);
    watch.Check(size, 32, "tag value");
    return 0;
}
