// Chat log names from what a server sends as user names: every part is a safe piece of a file name that
// the file system takes, and two different names never share a log.
#include "chat/ChatLogName.h"
#include "fuzz/support/FuzzSupport.h"

#include <QFile>

namespace {

void CheckPart(const QString& part) {
    FUZZ_CHECK(!part.isEmpty(), "a part is never empty");
    FUZZ_CHECK(part != "." && part != "..", "a part never names a folder");
    for (const QChar c : part) {
        FUZZ_CHECK(c != '/' && c != '\\', "a part holds no folder separator");
        FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() != 0x7f, "a part holds no control character");
    }
    FUZZ_CHECK(!part.contains(".."), "a part holds no \"..\"");
    FUZZ_CHECK(part.toUtf8().size() <= kMaxChatLogNamePart, "a part keeps to its length");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    return 0;
}

// Input: a byte that says where the first name ends, then both names.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const QByteArray names = FuzzBytes(data + 1, size - 1);
    const qsizetype split = names.isEmpty() ? 0 : data[0] % (names.size() + 1);
    const QByteArray a = names.left(split), b = names.mid(split);
    const TMemoryWatch watch;
    const QString partA = SafeChatLogNamePart(a), partB = SafeChatLogNamePart(b);
    CheckPart(partA);
    CheckPart(partB);
    FUZZ_CHECK((partA == partB) == (a == b), "two names share a part only when they are the same");
    FUZZ_CHECK(SafeChatLogNamePart(a) == partA, "a name always gives the same part");
    const QString file = ChatLogFileName(a, b);
    FUZZ_CHECK(QFile::encodeName(file).size() <= 255, "the file name fits the file system");
    FUZZ_CHECK(file == "chat_" + partA + "_" + partB + ".txt", "the file name is made of the parts");
    watch.Check(size, 64, "chat log name");
    return 0;
}
