// The session's replies as the agency server sends them: login, news, offices and person lookup, each
// through the session's HTTP client. Input: a selector byte (request; bit 2: replies in UTF-8), then the
// reply body.
#include "console/settings/GlobalSetting.h"
#include "console/terminal/QKClientCmd.h"
#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/ReplyServer.h"
#include "support/RecordingConsoleSink.h"

#include <memory>

namespace {

// Shared by all inputs of the run; SetReply swaps the body before each session is opened.
TReplyServer* server = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSetUp();
    server = new TReplyServer;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The two lowest bits pick the request and bit 2 the charset: a selector of 6 gives request 2,
    // the offices, with UTF-8.
    const int request = data[0] % 4;
    // The setting is global, so it is set for each input; otherwise a result would depend on the
    // input that ran before.
    Setting.ETERM_CODE_IN = (data[0] & 4) ? "UTF-8" : "GBK";
    const QByteArray body = FuzzBytes(data + 1, size - 1);
    // Copied deeply, because the server's thread reads the body and keeps it longer than the
    // fuzzer's buffer is valid.
    server->SetReply(QByteArray(body.constData(), body.size()));

    const TMemoryWatch watch;
    {
        // Declared before the session, so it is destroyed after it and the pointer the session was
        // given stays valid throughout.
        TRecordingConsoleSink console;
        TQKClientCmd session("127.0.0.1", server->Port(), &console, nullptr, "1.0.1.33");
        switch (request) {
            case 0: {
                QByteArray message;
                session.Login("agent", "secret", message);
                // An empty body must therefore leave the message empty; 50 bytes of body allow up
                // to 100.
                FUZZ_CHECK(message.size() <= 2 * body.size(), "the login message comes from the reply");
                break;
            }
            case 1: {
                QByteArray text;
                session.GetLoginNews(text);
                // Compared byte for byte under either charset, so a recoding on this path would
                // end the run.
                FUZZ_CHECK(text == body, "the news are the reply as it came");
                break;
            }
            case 2: {
                const auto offices = session.GetPidOffices();
                // Getting no list at all is a valid outcome, and nothing is checked then.
                if (offices) {
                    qsizetype bytes = 0;
                    // Summed over the whole list, so one piece of the reply repeated in many
                    // offices breaks the bound too.
                    for (const QByteArray& office : *offices) bytes += office.size();
                    FUZZ_CHECK(bytes <= 2 * body.size(), "offices come from the reply");
                    // Empty names add nothing to the byte sum, so the number of entries needs a
                    // limit of its own.
                    FUZZ_CHECK(offices->size() <= 10000, "the office list is bounded");
                }
                break;
            }
            default: {
                TPersonInfo info;
                session.GetPersonInfo("13800138000", info);
                for (const QByteArray* field : {&info.UserID, &info.Name, &info.Gender, &info.Company,
                                                &info.PhoneList, &info.Address, &info.Points})
                    FUZZ_CHECK(field->size() <= 2 * body.size(), "a person's field comes from the reply");
                break;
            }
        }
        // Checked while the console still exists and after any of the four requests, whether it
        // succeeded or not.
        FUZZ_CHECK(console.UpdateDepth() == 0, "every console update is closed");
    }
    watch.Check(size, 64, "session reply");
    return 0;
}
