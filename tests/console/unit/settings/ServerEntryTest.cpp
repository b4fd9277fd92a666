/*
 * Checks how a text of label, host and port, split at its colons, becomes a server entry, and
 * which texts are refused with an error; a second test checks the text built for the default
 * entry.
 */
#include "console/base/Gbk.h"
#include "console/settings/ServerEntry.h"

#include <gtest/gtest.h>

TEST(ServerEntryTest, SplitsLabelHostAndPort) {
    // The port may be hexadecimal ($50 is 80) or follow a blank, and parts after the port are
    // dropped.
    const struct {
        QByteArray Text;
        bool Ok;
        QByteArray Label, Host;
        int Port;
        QByteArray Error;
    } cases[] = {
        {Utf8ToGbk("缺省:agency.example:80"), true, Utf8ToGbk("缺省"), "agency.example", 80, {}},
        {"tls:10.0.0.1:443:extra", true, "tls", "10.0.0.1", 443, {}},
        {"hex:h:$50", true, "hex", "h", 80, {}},
        {"blank:h: 8080", true, "blank", "h", 8080, {}},
        {"::0", true, "", "", 0, {}},
        {"label:host", false, {}, {}, 0, "'' is not a valid integer value"},
        {"label:host:80x", false, {}, {}, 0, "'80x' is not a valid integer value"},
        {"", false, {}, {}, 0, "'' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.constData());
        TServerEntry entry;
        QByteArray error;
        ASSERT_EQ(ParseServerEntry(c.Text, entry, error), c.Ok);
        EXPECT_EQ(error, c.Error);
        // A refused text ends its case here, so what the entry holds after a failure stays open.
        if (!c.Ok) continue;
        EXPECT_EQ(entry.Label, c.Label);
        EXPECT_EQ(entry.Host, c.Host);
        EXPECT_EQ(entry.Port, c.Port);
    }
}

TEST(ServerEntryTest, TheDefaultEntryNamesTheConfiguredServer) {
    EXPECT_EQ(DefaultServerEntry("localhost", 8080), Utf8ToGbk("缺省:localhost:8080"));
}
