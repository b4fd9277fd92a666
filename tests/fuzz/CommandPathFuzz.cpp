// The whole command path: console commands relayed to a server whose every reply is the input, read by
// the parsers of their kind (availability, PNR, customer, check code ...) and rendered into the console.
// Input: up to four command lines, an empty line, then the reply.
#include "console/session/CheckCodePrompt.h"
#include "console/terminal/QKClientCmd.h"
#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/ReplyServer.h"
#include "support/RecordingConsoleSink.h"

#include <QFile>

namespace {

// Stands in for the check-code window: any picture file that is there gets a code.
class TCodePrompt : public ICheckCodePrompt {
public:
    bool AskCheckCode(const QString& pictureFile, QByteArray& code) override {
        if (!QFile::exists(pictureFile)) return false;
        code = "7K3P";
        return true;
    }
};

TReplyServer* server = nullptr;
TCodePrompt prompt;

constexpr int kMaxCommands = 4;
constexpr qsizetype kMaxCommandLength = 120;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    server = new TReplyServer;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = FuzzBytes(data, size);
    const qsizetype split = input.indexOf("\n\n");
    if (split < 0) return 0;
    QList<QByteArray> commands = input.left(split).split('\n');
    if (commands.size() > kMaxCommands) return 0;
    for (const QByteArray& command : commands)
        if (command.size() > kMaxCommandLength) return 0;
    const QByteArray reply = input.mid(split + 2);
    server->SetReply(QByteArray(reply.constData(), reply.size()));

    const TMemoryWatch watch;
    {
        TRecordingConsoleSink console;
        TQKClientCmd session("127.0.0.1", server->Port(), &console, nullptr, "1.0.1.33");
        session.CheckCodePrompt = &prompt;
        for (const QByteArray& command : commands) {
            session.ExecCommand(command);
            FUZZ_CHECK(!session.IsBusy(), "a command ends its relay");
            FUZZ_CHECK(console.UpdateDepth() == 0, "every console update is closed");
        }
    }
    watch.Check(size, 128, "command path", 8 * 1024 * 1024);
    return 0;
}
