/*
 * Times one relay command through the client's session and through plain libcurl, both answered by
 * a local server that the benchmark starts itself. Settings are loaded and the server started
 * before the session is built, and the address for libcurl is then taken from that session. Each
 * side empties and refills its own reply buffer every round, and the buffers left at the end show
 * whether replies came.
 */
#include "SideBySide.h"
#include "console/base/Log.h"
#include "console/base/TextUtil.h"
#include "console/session/ClientSession.h"
#include "console/session/RelayPost.h"
#include "console/settings/ClientVersion.h"
#include "console/settings/GlobalSetting.h"
#include "support/RecordingConsoleSink.h"
#include "support/TempFolder.h"
#include "support/Testbed.h"

#include <curl/curl.h>

#include <benchmark/benchmark.h>

namespace {

// libcurl may deliver a body in several pieces, so each is appended. Returning any other count
// would make it abort the transfer.
size_t KeepBody(char* data, size_t size, size_t count, void* user) {
    static_cast<QByteArray*>(user)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

// A relayed availability command (kind 2) against the testbed beside a bare libcurl POST of the same form to
// the same address on a new connection, each round trip timed on the wall clock (see SideBySide.h).
void BM_RelayBesideCurl(benchmark::State& state) {
    // Declared first and so destroyed last, after the log whose file lies in it.
    TTempClientFolder folder;
    LoadSettings("QKClient.ini");
    TTestbed testbed;
    if (!testbed.Start()) {
        state.SkipWithError("the testbed does not start");
        return;
    }
    TLog log(folder.File("session.log"));
    TRecordingConsoleSink console;
    Setting.LOCAL_USER = "relay";
    Setting.LOCAL_PASSWORD.Value = "relay-demo";
    TClientSession session("localhost", testbed.Port(), &console, &log, kClientVersion);

    const QByteArray command = "AV:PEKSHA/+";
    const QByteArray address = session.BaseUrl() + Setting.URL_CMD_AVH;
    const QByteArray body = "cmd=" + EncodeRelayCommand(command) + "&pg=1&encode=1";
    CURL* curl = curl_easy_init();
    QByteArray curlReply;
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    // libcurl keeps only the pointer to the form, so body must stay unchanged until the last
    // round.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(curl, CURLOPT_USERNAME, "relay");
    curl_easy_setopt(curl, CURLOPT_PASSWORD, "relay-demo");
    // Without these two options later rounds would reuse the open connection and leave out the
    // cost of connecting.
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, KeepBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &curlReply);

    QByteArray reply;
    // Wall time includes the wait for the server, which this thread's processor time would miss.
    RunSideBySide(
        state,
        [&] {
            reply.clear();
            session.RelayCommand(command, 2, 1, reply);
        },
        [&] {
            curlReply.clear();
            curl_easy_perform(curl);
        },
        TClockKind::Wall);
    curl_easy_cleanup(curl);
    if (!HeapCounted() && (reply.isEmpty() || curlReply.isEmpty())) state.SkipWithError("no reply");
    state.counters["reply_bytes"] = static_cast<double>(reply.size());
}
BENCHMARK(BM_RelayBesideCurl)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Apply(RepeatFiveTimes);

}  // namespace
